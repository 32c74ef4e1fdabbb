// The TestServer of this system's tests: on Linux a server in the test's own
// process (TestServer_linux.h), on Windows one of the test peer, driven from the
// test program (windows/TestServer_win.h). Both have the same interface.
#pragma once

#ifdef _WIN32
#include "support/windows/TestServer_win.h"
#else
#include "support/TestServer_linux.h"
#endif
