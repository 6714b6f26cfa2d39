#include "delmeanfilter.h"
