#include "dcfilter.h"
