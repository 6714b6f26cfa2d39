#include "triangularfirfilter.h"
