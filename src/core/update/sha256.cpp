#include "core/update/sha256.h"

#include <QFile>
#include <QString>

#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace kov {

namespace {

constexpr std::size_t bufferSize = 4 * 1024 * 1024;

struct alignas(32) ReadBuffer {
    char bytes[bufferSize];
};

// Paths in messages use forward slashes on every platform.
std::string displayPath(const std::wstring &path)
{
    std::string text = QString::fromStdWString(path).toStdString();
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::filesystem::path nativePath(const std::wstring &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path);
#else
    return std::filesystem::path(QFile::encodeName(QString::fromStdWString(path)).toStdString());
#endif
}

void ensureSodium()
{
    static const int state = sodium_init();
    if (state < 0)
        throw KovError("cannot initialise libsodium");
}

} // namespace

std::string sha256File(const std::wstring &path, std::uint64_t &bytesRead)
{
    ensureSodium();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);

    // The standard streams open files shared for reading and writing by other processes.
    std::ifstream in(nativePath(path), std::ios::binary);
    if (!in.is_open())
        throw KovError("cannot open: " + displayPath(path));

    auto buffer = std::make_unique<ReadBuffer>(); // value-initialised, so zero-filled
    bytesRead = 0;
    while (in.good()) {
        in.read(buffer->bytes, bufferSize);
        const std::streamsize count = in.gcount();
        if (count <= 0)
            break;
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char *>(buffer->bytes),
                                  static_cast<unsigned long long>(count));
        bytesRead += static_cast<std::uint64_t>(count);
    }
    // A read error would otherwise pass off the digest of a partial file as the file's own.
    if (in.bad())
        throw KovError("cannot read: " + displayPath(path));

    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return std::string(hex);
}

} // namespace kov
