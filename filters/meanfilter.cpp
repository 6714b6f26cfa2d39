#include "meanfilter.h"
