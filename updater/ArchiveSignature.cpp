/*
 * Signs and checks detached Ed25519 signatures of whole files with OpenSSL's one-shot
 * EVP_DigestSign and EVP_DigestVerify, which take the entire message in one call, so the file is
 * memory-mapped by MappedFile rather than read into memory. Keys travel in two forms: the private
 * key as unencrypted PEM, parsed by key_from_pem and written by private_pem, and the public key as
 * its raw bytes, got by raw_public_key. The unique_ptr deleters free each OpenSSL object on every
 * return path.
 */
#include "updater/ArchiveSignature.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
struct KeyContextFree {
    void operator()(EVP_PKEY_CTX *context) const { EVP_PKEY_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// A file's bytes, mapped rather than read: an archive may be large, and
// Ed25519 signs the whole message at once.
class MappedFile {
public:
    // A file that cannot be opened leaves readable_ false; data_ also stays null when mapping
    // fails, which readable() catches as well.
    explicit MappedFile(const QString &path) : file_(path) {
        if (!file_.open(QIODevice::ReadOnly))
            return;
        readable_ = true;
        // Mapping is only tried for a non-empty file; an empty one points at empty_ instead, so
        // data_ is non-null, readable() holds and the message handed to OpenSSL has size 0.
        if (file_.size() > 0)
            data_ = file_.map(0, file_.size());
        else
            data_ = reinterpret_cast<uchar *>(empty_);
    }
    bool readable() const { return readable_ && data_ != nullptr; }
    const unsigned char *data() const { return data_; }
    size_t size() const { return static_cast<size_t>(file_.size()); }

private:
    QFile file_;
    uchar *data_ = nullptr;
    // Gives an empty file a non-null address; it is never read, since size() is 0 then.
    char empty_[1] = {};
    bool readable_ = false;
};

// Reads at most limit bytes; an unreadable file gives an empty array, which the caller's size
// check then refuses.
QByteArray read_small_file(const QString &path, qint64 limit) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(limit) : QByteArray();
}

// Copies the key's 32 raw bytes; empty when OpenSSL fails or reports another length.
QByteArray raw_public_key(EVP_PKEY *key) {
    QByteArray raw(ed25519_public_key_size, '\0');
    size_t length = static_cast<size_t>(raw.size());
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &length) != 1 ||
        length != static_cast<size_t>(ed25519_public_key_size))
        return {};
    return raw;
}

std::optional<QByteArray> private_pem(EVP_PKEY *key) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // Written with no cipher and no passphrase, so the PEM is unencrypted.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return std::nullopt;
    char *data = nullptr;
    // BIO_get_mem_data points into the BIO's own buffer; the QByteArray copies those bytes before
    // the BIO is freed on return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(length));
}

Key key_from_pem(const QByteArray &pem) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // A PEM holding another kind of key, an RSA one for instance, gives nothing, so signing only
    // uses Ed25519 keys.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

} // namespace

bool signature_matches(const QString &archive, const QString &signature_file, const QByteArray &public_key) {
    if (public_key.size() != ed25519_public_key_size)
        return false;
    // Reading one byte past the signature's size tells a 64-byte file from a longer one: a
    // 100-byte file yields 65 bytes and fails the check below, as does a shorter file.
    const QByteArray signature = read_small_file(signature_file, ed25519_signature_size + 1);
    if (signature.size() != ed25519_signature_size)
        return false;
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                              reinterpret_cast<const unsigned char *>(public_key.constData()),
                                              static_cast<size_t>(public_key.size())));
    const DigestContext context(EVP_MD_CTX_new());
    const MappedFile message(archive);
    // Ed25519 takes no separate digest, so the digest argument is null and the whole mapped
    // archive goes to the single EVP_DigestVerify call; any failure along the way counts as a
    // mismatch.
    if (!key || !context || !message.readable() ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            static_cast<size_t>(signature.size()), message.data(), message.size()) == 1;
}

std::optional<SigningKeys> generate_signing_keys() {
    const std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY *generated = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
        EVP_PKEY_keygen(context.get(), &generated) != 1)
        return std::nullopt;
    // Owns the generated key from here, so it is freed on every return.
    const Key key(generated);
    const auto pem = private_pem(key.get());
    if (!pem)
        return std::nullopt;
    // public_key is empty if raw_public_key failed.
    return SigningKeys{*pem, raw_public_key(key.get())};
}

std::optional<SigningKeys> read_signing_keys(const QByteArray &private_key_pem) {
    const Key key = key_from_pem(private_key_pem);
    if (!key)
        return std::nullopt;
    return SigningKeys{private_key_pem, raw_public_key(key.get())};
}

std::optional<QByteArray> sign_file(const QString &file, const QByteArray &private_key_pem) {
    const Key key = key_from_pem(private_key_pem);
    const DigestContext context(EVP_MD_CTX_new());
    const MappedFile message(file);
    if (!key || !context || !message.readable() ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return std::nullopt;
    QByteArray signature(ed25519_signature_size, '\0');
    size_t length = static_cast<size_t>(signature.size());
    // An Ed25519 signature is always 64 bytes; any other reported length is refused.
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       message.data(), message.size()) != 1 ||
        length != static_cast<size_t>(ed25519_signature_size))
        return std::nullopt;
    return signature;
}
