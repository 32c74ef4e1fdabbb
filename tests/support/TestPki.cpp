/*
 * Builds a throw-away PKI on first use. A lazily made Pki singleton creates a temporary directory
 * and two self-signed CAs, and writes only the first CA to ca.pem. On request it mints a server
 * certificate of a given kind, writes its certificate and key as separate PEM files, and caches
 * their paths per kind. The free functions at the end only forward to the singleton, and
 * TrustTestCa passes the CA file to the transport's SetExtraTrustedCaFile.
 */
#include "support/TestPki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>

#include "platform/net/HttpTransfer_linux.h"

namespace vantrel {

namespace {

struct KeyAndCert {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

// Any OpenSSL or file failure aborts the whole process, because no TLS test can run without its
// certificates.
[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "test certificates: %s failed\n", what);
  std::abort();
}

// The context names both issuer and subject so that derived extensions such as
// subjectKeyIdentifier "hash" can be computed; -1 appends the extension at the end of the list.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension)
    Die("certificate extension");
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// A certificate for subject, signed by issuer (itself when issuer is null).
KeyAndCert MakeCertificate(const char* commonName, const KeyAndCert* issuer, bool isCa,
                           const char* altNames, long notBeforeDays, long notAfterDays) {
  // Gives each certificate made in the process a distinct serial. Callers serialise it: the
  // constructor runs once and Leaf holds mutex_.
  static long serial = 1;
  KeyAndCert made;
  made.key = EVP_EC_gen("P-256");
  made.cert = X509_new();
  if (!made.key || !made.cert)
    Die("key generation");
  // Version numbers are zero-based, so 2 means X.509 v3, which the extensions below require.
  X509_set_version(made.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(made.cert), serial++);
  // Offsets are days from now, turned into seconds; Expired passes -30 and -1, so it became valid
  // 30 days ago and ended a day ago.
  X509_gmtime_adj(X509_getm_notBefore(made.cert), notBeforeDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(made.cert), notAfterDays * 86400);
  X509_set_pubkey(made.cert, made.key);
  X509_NAME* name = X509_get_subject_name(made.cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // With no issuer the certificate is self-signed: its issuer name is its own subject, and below
  // it is signed with its own key.
  X509* issuerCert = issuer ? issuer->cert : made.cert;
  X509_set_issuer_name(made.cert, X509_get_subject_name(issuerCert));
  // CA certificates get critical CA:TRUE and keyCertSign; leaves get serverAuth and the
  // subjectAltName from altNames, which is null only for CAs.
  if (isCa) {
    AddExtension(made.cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(made.cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(made.cert, issuerCert, NID_basic_constraints, "CA:FALSE");
    AddExtension(made.cert, issuerCert, NID_ext_key_usage, "serverAuth");
    AddExtension(made.cert, issuerCert, NID_subject_alt_name, altNames);
  }
  AddExtension(made.cert, issuerCert, NID_subject_key_identifier, "hash");
  if (!X509_sign(made.cert, issuer ? issuer->key : made.key, EVP_sha256()))
    Die("signing");
  return made;
}

// Writes whichever of cert and key is given; the key is written without a cipher, so the server
// loads it with no passphrase.
void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    Die("writing a PEM file");
  if (cert)
    PEM_write_X509(file, cert);
  if (key)
    PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
}

class Pki {
 public:
  static Pki& Get() {
    // Never deleted, so the paths handed out stay valid until the process ends.
    static Pki* pki = new Pki();  // lives to the end: servers may still use its files
    return *pki;
  }

  const std::string& CaPath() const { return caPath_; }

  // Lookup and creation share one lock, so each kind is made once. std::map references survive
  // later inserts, so the returned reference stays usable.
  const TestCertFiles& Leaf(TestCertKind kind) {
    std::lock_guard lock(mutex_);
    auto found = leaves_.find(kind);
    if (found != leaves_.end())
      return found->second;
    const char* localNames = "IP:127.0.0.1,DNS:localhost";
    KeyAndCert made;
    switch (kind) {
      case TestCertKind::Good:
        made = MakeCertificate("127.0.0.1", &ca_, false, localNames, -1, 30);
        break;
      case TestCertKind::WrongHost:
        made = MakeCertificate("wrong-host.invalid", &ca_, false, "DNS:wrong-host.invalid", -1, 30);
        break;
      case TestCertKind::Expired:
        made = MakeCertificate("127.0.0.1", &ca_, false, localNames, -30, -1);
        break;
      case TestCertKind::Untrusted:
        // Signed by otherCa_, whose certificate is never written out, so nothing can trust it.
        made = MakeCertificate("127.0.0.1", &otherCa_, false, localNames, -1, 30);
        break;
    }
    // Each kind gets its own files from its enum value, e.g. Expired becomes server2.crt and
    // server2.key.
    std::string stem = directory_ + "/server" + std::to_string(static_cast<int>(kind));
    TestCertFiles files{stem + ".crt", stem + ".key"};
    WritePem(files.certificatePath, made.cert, nullptr);
    WritePem(files.keyPath, nullptr, made.key);
    // Only the paths are kept; the in-memory key and certificate are freed once written.
    X509_free(made.cert);
    EVP_PKEY_free(made.key);
    return leaves_.emplace(kind, files).first->second;
  }

 private:
  Pki() {
    std::random_device random;
    // The process id plus a random number keeps the directories of parallel test programs apart.
    directory_ = (std::filesystem::temp_directory_path() /
                  ("vantrel-pki-" + std::to_string(getpid()) + "-" + std::to_string(random())))
                     .string();
    std::filesystem::create_directories(directory_);
    // At exit Get() returns this same instance, since its static was set when this constructor
    // returned.
    std::atexit([] { std::filesystem::remove_all(Get().directory_); });
    ca_ = MakeCertificate("Vantrel Test CA", nullptr, true, nullptr, -1, 30);
    otherCa_ = MakeCertificate("Untrusted Test CA", nullptr, true, nullptr, -1, 30);
    caPath_ = directory_ + "/ca.pem";
    WritePem(caPath_, ca_.cert, nullptr);
  }

  std::mutex mutex_;
  std::string directory_;
  std::string caPath_;
  KeyAndCert ca_, otherCa_;
  std::map<TestCertKind, TestCertFiles> leaves_;
};

}  // namespace

const std::string& TestCaPemPath() {
  return Pki::Get().CaPath();
}

const TestCertFiles& TestServerCertificate(TestCertKind kind) {
  return Pki::Get().Leaf(kind);
}

// Aborts when the transport refuses the CA file, since later TLS tests would fail for the wrong
// reason.
void TrustTestCa() {
  if (!SetExtraTrustedCaFile(TestCaPemPath()))
    Die("trusting the test CA");
}

}  // namespace vantrel
