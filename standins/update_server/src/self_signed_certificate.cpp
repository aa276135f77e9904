// A throw-away certificate for HTTPS tests, made with OpenSSL so tests need
// no command-line tool.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

#include "update_server/update_server.h"

namespace standin {
namespace {

// Deleter for std::unique_ptr<FILE>; it skips fclose on a null handle, so a failed fopen leaves
// nothing to close.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f != nullptr) {
            std::fclose(f);
        }
    }
};

// Builds one v3 extension from its text form, such as "critical,CA:TRUE", and appends it to cert.
// Issuer and subject are both cert because the certificate signs itself. Returns false if the text
// cannot be parsed or the add fails. The local extension is freed after the add because
// X509_add_ext stores its own copy.
bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    // No config database is attached, so the value text cannot refer to config sections.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) {
        return false;
    }
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

}  // namespace

bool WriteSelfSignedCertificate(const std::string& certFile, const std::string& keyFile) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) {
        return false;
    }
    // Version value 2 means X.509 v3, which the extensions added below need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // notBefore is set one hour back so small clock differences don't make the certificate not yet
    // valid. notAfter is seven days ahead: 7 × 24 × 3600 = 604800 seconds.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Making the issuer the same name as the subject makes the certificate self-issued.
    X509_set_issuer_name(cert.get(), name);
    // The subjectAltName entry matches clients that connect by IP or by hostname. CA:TRUE lets the
    // same certificate serve as its own trust anchor.
    if (!AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        return false;
    }
    // Both files are opened before either is written. FileCloser closes whichever handles opened
    // when the function returns.
    std::unique_ptr<FILE, FileCloser> certOut(std::fopen(certFile.c_str(), "wb"));
    std::unique_ptr<FILE, FileCloser> keyOut(std::fopen(keyFile.c_str(), "wb"));
    return certOut && keyOut && PEM_write_X509(certOut.get(), cert.get()) == 1 &&
           PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ==
               1;
}

}  // namespace standin
