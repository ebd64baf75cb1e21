#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sodium.h>

namespace tovana {

// Updates are signed with Ed25519ph (RFC 8032, SHA-512 pre-hash, empty context): the signature
// covers the installer's bytes but is checked from a digest fed as they arrive, so neither the
// signer nor the checker holds the file in memory. Plain Ed25519 would need the whole file at
// once. A signature is made with libsodium's crypto_sign_init, crypto_sign_update over the file
// and crypto_sign_final_create; one made with crypto_sign_detached does not verify.

// The key updates must be signed with, from the TOVANA_UPDATE_PUBKEY build setting (base64 of
// the 32-byte Ed25519 public key); empty when none is built in.
QByteArray builtInUpdateKey();

// `text` decoded as a base64 Ed25519 public key; empty for an empty text. Text that is no key
// comes back as it is: it still asks for a signature, and no signature verifies against it.
QByteArray decodeUpdateKey(const QByteArray &text);

// Checks an Ed25519ph signature over bytes fed in pieces.
class SignatureCheck {
public:
    SignatureCheck();
    void add(QByteArrayView bytes);
    // Whether `signature` (base64 of 64 bytes) signs everything added, for `publicKey`
    // (32 bytes). Ends the check: call it once.
    bool verify(const QString &signature, const QByteArray &publicKey);

private:
    bool ready; // libsodium initialised; nothing verifies otherwise
    crypto_sign_state state;
};

} // namespace tovana
