// The texts the workflow shows the user, defined once: the window, the query
// and vantrel-track (whose exit code tells them apart) use these.
#pragma once

#include "text/TextTypes.h"

namespace vantrel {

// The message box for an empty tracking number, and its caption.
const TextValue& EmptyNumberText();
const TextValue& EmptyNumberCaption();
// The status line when the detection service names no courier.
const TextValue& UnrecognisedNumberText();
// Appended to the log when the trace names no company.
const TextValue& NoTraceText();

}  // namespace vantrel
