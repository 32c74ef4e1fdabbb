// <windows.h> for the platform headers that the layers above include,
// without its macros that would rename their own names (GetObject would
// become GetObjectA, MessageBox MessageBoxA) or clash with the window's own
// message box constants (platform/gui/WindowHost.h). Code of the platform
// calls the A or W name itself.
#pragma once

#include <windows.h>

#undef GetObject
#undef MessageBox
#undef MB_OK
#undef MB_OKCANCEL
#undef MB_YESNO
#undef MB_ICONERROR
#undef MB_ICONQUESTION
#undef MB_ICONWARNING
#undef MB_ICONINFORMATION
#undef IDOK
#undef IDCANCEL
#undef IDYES
#undef IDNO
