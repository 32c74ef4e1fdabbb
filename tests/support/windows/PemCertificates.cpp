/*
 * Finds each certificate block in a PEM text and decodes it to DER bytes with
 * CryptStringToBinaryA. It is called twice per block, first for the size and then to fill. Blocks
 * that fail to decode are skipped, and a BEGIN marker with no END after it stops the search.
 * ReadWholeFile gives a file's bytes unchanged, or an empty string when it cannot be opened.
 */
#include "support/windows/PemCertificates.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <wincrypt.h>

#include <fstream>
#include <iterator>

namespace vantrel {

std::vector<std::vector<std::uint8_t>> PemCertificates(const std::string& pem) {
  static const std::string kBegin = "-----BEGIN CERTIFICATE-----";
  static const std::string kEnd = "-----END CERTIFICATE-----";
  std::vector<std::vector<std::uint8_t>> found;
  for (std::size_t at = pem.find(kBegin); at != std::string::npos; at = pem.find(kBegin, at)) {
    const std::size_t end = pem.find(kEnd, at);
    if (end == std::string::npos)
      break;
    const std::string block = pem.substr(at, end + kEnd.size() - at);
    DWORD size = 0;
    if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                             CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
      std::vector<std::uint8_t> der(size);
      if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                               CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        found.push_back(std::move(der));
    }
    // The next search starts at this block's END marker, so it cannot find the same BEGIN again.
    at = end;
  }
  return found;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace vantrel
