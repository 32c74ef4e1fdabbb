// The test CA on Windows: the test peer's, which the test set-up has added to
// the user's Root store (TrustCaMain.cpp). Server certificates stay with the
// peer, whose servers use them.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <cstdlib>

#include "support/TestPki.h"
#include "support/windows/PeerClient.h"
#include "support/windows/PemCertificates.h"

namespace vantrel {

namespace {

// Ends the whole test program with status 1 rather than failing a single test.
[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "test certificates: %s\n", what);
  std::exit(1);
}

// If the store does not open or the DER does not parse, nothing is searched and the answer is
// false; CERT_FIND_EXISTING looks for this same certificate, and each handle is released only when
// it was obtained.
bool InUserRootStore(const std::vector<std::uint8_t>& der) {
  HCERTSTORE root =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  PCCERT_CONTEXT wanted =
      CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
  PCCERT_CONTEXT found = root && wanted
                             ? CertFindCertificateInStore(root, X509_ASN_ENCODING, 0,
                                                          CERT_FIND_EXISTING, wanted, nullptr)
                             : nullptr;
  if (found)
    CertFreeCertificateContext(found);
  if (wanted)
    CertFreeCertificateContext(wanted);
  if (root)
    CertCloseStore(root, 0);
  return found != nullptr;
}

}  // namespace

const std::string& TestCaPemPath() {
  static const std::string path = PeerDirectory() + "/ca.pem";
  return path;
}

// Every call ends the program.
const TestCertFiles& TestServerCertificate(TestCertKind) {
  Die("server certificates are the test peer's");
}

void TrustTestCa() {
  // The check runs once per process, and only the first certificate of ca.pem is looked for; a
  // failed result is cached, so every later call dies too.
  static const bool trusted = [] {
    const auto certificates = PemCertificates(ReadWholeFile(TestCaPemPath()));
    return !certificates.empty() && InUserRootStore(certificates.front());
  }();
  if (!trusted)
    Die("the test CA is not in the user's Root store (the trust set-up did not run)");
}

}  // namespace vantrel
