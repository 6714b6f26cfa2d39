#include "medianfilter.h"
