#include "thresholdfilter.h"
