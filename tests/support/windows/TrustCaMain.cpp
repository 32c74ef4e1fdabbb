// vantrel-trust-ca PEM: adds the certificates of a PEM file to the current
// user's Root store, so that the platform's own TLS trusts the test CA. The
// Windows tests run it as a fixture in their own Wine prefix; verification
// itself is never switched off.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <wincrypt.h>

#include <cstdio>

#include "support/windows/PemCertificates.h"

using namespace vantrel;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantrel-trust-ca PEM\n");
    return 2;
  }
  const auto certificates = PemCertificates(ReadWholeFile(argv[1]));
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
  std::size_t added = 0;
  for (const auto& der : certificates) {
    if (CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(),
                                         static_cast<DWORD>(der.size()),
                                         CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
      ++added;
    else
      std::fprintf(stderr, "vantrel-trust-ca: a certificate was refused (%lu)\n", GetLastError());
  }
  CertCloseStore(root, 0);
  std::printf("vantrel-trust-ca: %zu of %zu certificates trusted\n", added, certificates.size());
  return added == certificates.size() ? 0 : 1;
}
