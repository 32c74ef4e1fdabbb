#include "platform/codepage/Collation.h"

#include "platform/codepage/CodePage.h"

namespace vantrel {

// lstrcmpA compares in the thread's locale without flags; the sort key of
// that locale without flags orders the same way.
std::string CollationKey(const TextValue& text) {
  std::u16string wide = GbkToWide(text);
  auto from = reinterpret_cast<LPCWSTR>(wide.data());
  const int size = static_cast<int>(wide.size());
  const LCID locale = GetThreadLocale();
  int n = LCMapStringW(locale, LCMAP_SORTKEY, from, size, nullptr, 0);
  if (n <= 0)
    return text;
  std::string key(static_cast<std::size_t>(n), '\0');
  n = LCMapStringW(locale, LCMAP_SORTKEY, from, size, reinterpret_cast<LPWSTR>(key.data()), n);
  key.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);  // drop the terminating 0
  return key;
}

}  // namespace vantrel
