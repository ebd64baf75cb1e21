#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kov {

class KovError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// SHA-256 of the file's contents as 64 lower-case hexadecimal characters; `bytesRead` receives
// the number of bytes hashed. Throws KovError when the file cannot be opened or read.
std::string sha256File(const std::wstring &path, std::uint64_t &bytesRead);

} // namespace kov
