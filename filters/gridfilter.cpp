#include "gridfilter.h"
