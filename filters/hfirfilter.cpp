#include "hfirfilter.h"
