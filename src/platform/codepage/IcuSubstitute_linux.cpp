/*
 * Installs an ICU from-Unicode callback that writes the converter's substitute bytes for
 * unassigned, illegal or irregular input, and writes nothing for the other callback reasons.
 */
#include "platform/codepage/IcuSubstitute_linux.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace vantrel {

namespace {

void WriteSubstitute(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                     UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
    return;  // reset, close or clone: nothing to write
  *status = U_ZERO_ERROR;
  // The error was cleared first so this call can write the substitute and conversion goes on past
  // the character.
  ucnv_cbFromUWriteSub(args, 0, status);
}

}  // namespace

void SubstituteEveryMissingCharacter(UConverter* converter) {
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter, WriteSubstitute, nullptr, nullptr, nullptr, &status);
}

}  // namespace vantrel
