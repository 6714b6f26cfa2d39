#include "timegainfilter.h"
