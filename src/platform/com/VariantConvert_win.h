// Our Variant as the platform's VARIANT, and back.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oleauto.h>

#include "platform/com/Variant.h"

namespace vantrel {

// Fills `to` (initialised, empty) with `from`: empty, null, VT_BOOL, VT_I4,
// VT_R8, VT_BSTR (a NUL inside kept), a byte array as VT_ARRAY | VT_UI1,
// an object as VT_DISPATCH. False for an object that is no system object:
// our own components are not handed to the system's.
bool ToVariant(const Variant& from, VARIANT& to);

// Integers become Int where they fit, else Double; other numbers Double; a
// date and anything else that reads as text the platform's text of it;
// VT_ERROR (a missing argument) empty.
Variant FromVariant(const VARIANT& from);

}  // namespace vantrel
