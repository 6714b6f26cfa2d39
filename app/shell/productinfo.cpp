/*
 * Returns the product name and version, set as macros by the build.
 */
#include "app/shell/productinfo.h"

const char* GetProductName()
{
    return QUARVIS_PRODUCT_NAME;
}

const char* GetProductVersion()
{
    return QUARVIS_PRODUCT_VERSION;
}
