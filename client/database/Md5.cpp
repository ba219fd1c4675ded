/*
 * Hashes text with MD5 through OpenSSL's one-shot digest call, after encoding it to Windows-1252
 * bytes.
 */
#include "client/database/Md5.h"

#include "platform/Windows1252.h"

#include <openssl/evp.h>

QString md5_hex(const QString &text) {
    const QByteArray bytes = to_windows1252(text);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // length receives the digest size, 16 for MD5, so toHex yields 32 digits.
    EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_md5(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), length).toHex());
}
