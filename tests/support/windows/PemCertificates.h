// The certificates of a PEM text as DER bytes, for the platform's stores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// One entry per "-----BEGIN CERTIFICATE-----" block that decodes.
std::vector<std::vector<std::uint8_t>> PemCertificates(const std::string& pem);
std::string ReadWholeFile(const std::string& path);

}  // namespace vantrel
