#pragma once

// The program's name and version, fixed by the build.
const char* GetProductName();
const char* GetProductVersion();
