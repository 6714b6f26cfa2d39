#include "customgainfilter.h"
