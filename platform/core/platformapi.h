#pragma once

// Symbols of the platform libraries that other libraries and the program use.
#define PLATFORM_API __attribute__((visibility("default")))
