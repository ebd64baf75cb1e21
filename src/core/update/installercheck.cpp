/*
 * Runs one stream of bytes through a counter, a SHA-256 digest and, with a key, a signature check,
 * then judges the totals once at the end.
 */
#include "core/update/installercheck.h"

namespace tovana {

InstallerCheck::InstallerCheck(const QString &sha256, qint64 size, const QString &signature,
                               const QByteArray &publicKey)
    : expectedDigest(sha256.toLower()), size(size), signature(signature), publicKey(publicKey)
{
    crypto_hash_sha256_init(&digest);
}

bool InstallerCheck::add(QByteArrayView bytes)
{
    // With size 100 and count 90, 10 bytes are taken and 11 refused; a negative size switches the
    // limit off.
    if (size >= 0 && bytes.size() > size - count)
        return false;
    count += bytes.size();
    crypto_hash_sha256_update(&digest, reinterpret_cast<const unsigned char *>(bytes.data()),
                              static_cast<unsigned long long>(bytes.size()));
    if (!publicKey.isEmpty())
        signatureCheck.add(bytes);
    return true;
}

InstallerCheck::Verdict InstallerCheck::verdict()
{
    if (size >= 0 && count < size)
        return Verdict::Short;
    unsigned char bytes[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&digest, bytes);
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    // sodium_bin2hex writes lower case, which is why the constructor lowers the expected text.
    if (QLatin1String(hex) != expectedDigest)
        return Verdict::DigestMismatch;
    if (!publicKey.isEmpty() && !signatureCheck.verify(signature, publicKey))
        return Verdict::BadSignature;
    return Verdict::Verified;
}

} // namespace tovana
