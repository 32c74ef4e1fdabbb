// What a control of the window tells assistive technology (its WM_GETOBJECT
// answer): the system's own accessible object for the control, with the
// name, role and description of the control table in place of the system's,
// whose guess from a nearby label differs between systems (Wine 8 names an
// edit box by the label before it but calls a button or a label a client
// area, and a label before the log would name it too).
#pragma once

#include "platform/WindowsHeaders.h"

#include "platform/gui/ControlTable.h"

namespace vantrel {

// The answer to WM_GETOBJECT for `control`, or 0 when the system's own
// answer is to be used (an object other than the client's, or no such object).
LRESULT AnswerAccessibleObject(HWND control, const ControlAccessibility& accessibility,
                               WPARAM wParam, LPARAM lParam);

}  // namespace vantrel
