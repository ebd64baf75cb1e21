#pragma once

#include "core/update/signature.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sodium.h>

namespace tovana {

// Checks the installer's bytes as they arrive, against what the version information offered:
// they are counted against the offered size and fed to the SHA-256 digest and, when a key is
// required, the signature check, so nothing reads the file again at the end.
class InstallerCheck {
public:
    enum class Verdict { Verified, Short, DigestMismatch, BadSignature };

    // `sha256` in hexadecimal, either case; `size` -1 when none was offered; `publicKey` empty
    // when updates need no signature (the signature is then not looked at).
    InstallerCheck(const QString &sha256, qint64 size, const QString &signature,
                   const QByteArray &publicKey);

    // Takes the next bytes; false, and none of them taken, when they would go past the offered
    // size.
    bool add(QByteArrayView bytes);
    qint64 received() const { return count; }

    // The verdict on everything taken; call it once, after the last bytes. Fewer bytes than
    // offered come first, then the digest, then the signature.
    Verdict verdict();

private:
    QString expectedDigest;
    qint64 size;
    QString signature;
    QByteArray publicKey;
    qint64 count = 0;
    crypto_hash_sha256_state digest;
    SignatureCheck signatureCheck;
};

} // namespace tovana
