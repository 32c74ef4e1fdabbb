// Substitution for an ICU converter that encodes from UTF-16.
#pragma once

typedef struct UConverter UConverter;

namespace vantrel {

// Every character the converter's charset lacks becomes its substitute.
// ICU's own substitution writes nothing for the default-ignorable ones
// (U+200B, U+FEFF, variation selectors), where the platform writes "?".
void SubstituteEveryMissingCharacter(UConverter* converter);

}  // namespace vantrel
