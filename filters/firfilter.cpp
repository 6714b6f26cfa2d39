#include "firfilter.h"
