// vantrel-trust-ca PEM: adds the certificates of a PEM file to the current
// user's Root store, so that the platform's own TLS trusts the test CA. The
// Windows tests run it as a fixture in their own Wine prefix; verification
// itself is never switched off.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <wincrypt.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The DER bytes of each "-----BEGIN CERTIFICATE-----" block.
std::vector<std::vector<BYTE>> CertificatesOf(const std::string& pem) {
  static const std::string kBegin = "-----BEGIN CERTIFICATE-----";
  static const std::string kEnd = "-----END CERTIFICATE-----";
  std::vector<std::vector<BYTE>> found;
  for (std::size_t at = pem.find(kBegin); at != std::string::npos; at = pem.find(kBegin, at)) {
    const std::size_t end = pem.find(kEnd, at);
    if (end == std::string::npos)
      break;
    const std::string block = pem.substr(at, end + kEnd.size() - at);
    DWORD size = 0;
    if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                             CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
      std::vector<BYTE> der(size);
      if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                               CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        found.push_back(std::move(der));
    }
    at = end;
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantrel-trust-ca PEM\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string pem(std::istreambuf_iterator<char>(file), {});
  const std::vector<std::vector<BYTE>> certificates = CertificatesOf(pem);
  if (certificates.empty()) {
    std::fprintf(stderr, "vantrel-trust-ca: no certificate in %s\n", argv[1]);
    return 1;
  }
  HCERTSTORE root =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  if (root == nullptr) {
    std::fprintf(stderr, "vantrel-trust-ca: the Root store does not open (%lu)\n", GetLastError());
    return 1;
  }
  int added = 0;
  for (const std::vector<BYTE>& der : certificates) {
    if (CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(),
                                         static_cast<DWORD>(der.size()),
                                         CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
      ++added;
    else
      std::fprintf(stderr, "vantrel-trust-ca: a certificate was refused (%lu)\n", GetLastError());
  }
  CertCloseStore(root, 0);
  std::printf("vantrel-trust-ca: %d of %zu certificates trusted\n", added, certificates.size());
  return added == static_cast<int>(certificates.size()) ? 0 : 1;
}
