// <windows.h> for the platform headers that the layers above include,
// without its macros that would rename their own names: GetObject would
// become GetObjectA, MessageBox MessageBoxA. Code of the platform calls the
// A or W name itself.
#pragma once

#include <windows.h>

#undef GetObject
#undef MessageBox
