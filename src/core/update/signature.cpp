/*
 * Decodes the update key and checks a signature piece by piece with libsodium's multi-part signing
 * functions. add() feeds one running state and verify() finalises it, so the pieces must come in
 * file order and before verify().
 */
#include "core/update/signature.h"

#include <QString>

namespace tovana {

QByteArray builtInUpdateKey()
{
    return decodeUpdateKey(QByteArrayLiteral(TOVANA_UPDATE_PUBKEY));
}

QByteArray decodeUpdateKey(const QByteArray &text)
{
    const QByteArray::FromBase64Result key =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // An empty text decodes to 0 bytes, fails the length test and so comes back empty.
    if (key && key.decoded.size() == crypto_sign_PUBLICKEYBYTES)
        return key.decoded;
    return text;
}

SignatureCheck::SignatureCheck() : ready(sodium_init() >= 0) // safe to call again
{
    crypto_sign_init(&state);
}

void SignatureCheck::add(QByteArrayView bytes)
{
    crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(bytes.data()),
                       static_cast<unsigned long long>(bytes.size()));
}

bool SignatureCheck::verify(const QString &signature, const QByteArray &publicKey)
{
    const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(
        signature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Lengths are tested before the pointers are handed over, because crypto_sign_final_verify
    // reads 64 and 32 bytes without being told the buffers' sizes.
    if (!ready || !bytes || bytes.decoded.size() != crypto_sign_BYTES ||
        publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_final_verify(
               &state, reinterpret_cast<const unsigned char *>(bytes.decoded.constData()),
               reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
}

} // namespace tovana
