// A kernel handle of Windows (a process, thread, job, pipe, event or token),
// closed when its owner goes. Null is no handle: a call that fails with
// INVALID_HANDLE_VALUE must not hand that value over.
#pragma once

#include "platform/UniqueAny.h"
#include "platform/WindowsHeaders.h"

namespace vantrel {

using KernelHandle = UniqueAny<HANDLE, CloseHandle>;

}  // namespace vantrel
