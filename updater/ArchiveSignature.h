#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Detached Ed25519 signatures of update archives: the signature file holds the
// 64 raw bytes of the signature of the archive's bytes (what
// "openssl pkeyutl -sign -rawin" writes), the public key is its 32 raw bytes.
constexpr qsizetype ed25519_public_key_size = 32;
constexpr qsizetype ed25519_signature_size = 64;

// Whether signature_file holds a valid signature of archive by public_key.
bool signature_matches(const QString &archive, const QString &signature_file, const QByteArray &public_key);

// The publisher's side.
struct SigningKeys {
    QByteArray private_key_pem; // PKCS#8 PEM, as "openssl genpkey -algorithm ed25519" writes
    QByteArray public_key;      // 32 raw bytes
};
std::optional<SigningKeys> generate_signing_keys();
// The keys of a private key in PEM; nothing when it is not an Ed25519 key.
std::optional<SigningKeys> read_signing_keys(const QByteArray &private_key_pem);
// The signature of a file's bytes; nothing when the file cannot be read.
std::optional<QByteArray> sign_file(const QString &file, const QByteArray &private_key_pem);
