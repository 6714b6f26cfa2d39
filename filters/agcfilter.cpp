#include "agcfilter.h"
