/*
 * Makes and checks the key and certificate pair a local HTTPS server presents. The maker fills an
 * X.509 object in memory, adds its extensions, signs it with its own key and then writes two PEM
 * files, the key before the certificate. The checker reads both files back and accepts them when
 * they belong together and the dates hold. OpenSSL objects that outlive a helper sit in owning
 * pointers, so the early returns free them.
 */
#include "registry/certificate.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace vk::registry {

namespace {

template <class T, void (*F)(T*)>
struct Free {
    void operator()(T* p) const { F(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Free<X509, X509_free>>;

// The certificate is passed as both issuer and subject because it signs itself. The "hash"
// identifier is computed from the subject's public key, so the key must be set before this is
// called. X509_add_ext stores a copy, which is why the extension is freed here on success too.
bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Writes through a temporary file and a rename, so a crash never leaves a
// half-written key or certificate; the key's file is private from the start.
bool writePem(const std::string& path, mode_t mode, const std::function<bool(FILE*)>& write, std::string& error) {
    std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    // O_EXCL refuses an existing file, so a leftover from an interrupted run has to be unlinked
    // first. The umask can narrow the mode given here; the fchmod that follows sets it exactly.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        error = "cannot write " + tmp;
        return false;
    }
    ::fchmod(fd, mode);
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        error = "cannot write " + tmp;
        return false;
    }
    // Each later call stands before "&& ok", so it runs even after a failure: the stream is closed
    // in every case, and closing it also closes fd. The fsync comes before the rename so that the
    // final name does not point at data still unwritten.
    bool ok = write(f);
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool makeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile, std::string& error) {
    Key key(EVP_EC_gen("P-256"));
    Cert cert(X509_new());
    if (!key || !cert) {
        error = "cannot make a key";
        return false;
    }
    // Version numbers count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clears the top bit, so a first byte of 0xFF becomes 0x7F and the serial fits 16 bytes as a
    // positive DER integer.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting an hour back keeps the certificate valid if the clock is then set back a little.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Vornakeltrix registry"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    // The chain stops at the first failure. Signing comes last because the signature covers
    // everything set before it.
    bool ok = addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1") &&
              addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
              addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") &&
              addExtension(cert.get(), NID_ext_key_usage, "serverAuth") &&
              addExtension(cert.get(), NID_subject_key_identifier, "hash") &&
              X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
    if (!ok) {
        error = "cannot sign the certificate";
        return false;
    }
    std::filesystem::path dir = std::filesystem::path(keyFile).parent_path();
    std::error_code ec;
    // The error code is ignored: if the folder is missing, opening the temporary file in it fails
    // and reports that.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (!writePem(keyFile, 0600, [&](FILE* f) { return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1; }, error))
        return false;
    return writePem(certFile, 0644, [&](FILE* f) { return PEM_write_X509(f, cert.get()) == 1; }, error);
}

bool certificateUsable(const std::string& certFile, const std::string& keyFile) {
    FILE* cf = std::fopen(certFile.c_str(), "r");
    if (!cf) return false;
    Cert cert(PEM_read_X509(cf, nullptr, nullptr, nullptr));
    std::fclose(cf);
    FILE* kf = std::fopen(keyFile.c_str(), "r");
    if (!kf) return false;
    Key key(PEM_read_PrivateKey(kf, nullptr, nullptr, nullptr));
    std::fclose(kf);
    if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1) return false;
    time_t soon = time(nullptr) + 30L * 24 * 3600;
    // X509_cmp_time gives 0 for a time it cannot read, which fails both strict comparisons, so
    // such a certificate counts as unusable.
    return X509_cmp_time(X509_get0_notAfter(cert.get()), &soon) > 0 && X509_cmp_current_time(X509_get0_notBefore(cert.get())) < 0;
}

}  // namespace vk::registry
