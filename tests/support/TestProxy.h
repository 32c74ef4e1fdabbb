// The TestProxy of this system's tests: on Linux a server in the test's own
// process (TestProxy_linux.h), on Windows one of the test peer, driven from the
// test program (windows/TestProxy_win.h). Both have the same interface.
#pragma once

#ifdef _WIN32
#include "support/windows/TestProxy_win.h"
#else
#include "support/TestProxy_linux.h"
#endif
