#pragma once

#include <QString>

// File systems take names up to a length: 255 bytes of the encoded name on most Unix ones, 255
// UTF-16 units on Windows. Output names made from long input names are cut to fit.
namespace tovana {

// The longest name a file in `dir` may have (NAME_MAX of its file system, asked of the folder or,
// when it does not exist yet, of its nearest existing parent); 255 when the system does not say.
int fileNameLimit(const QString &dir);

// The length of a file name as its file system counts it.
int fileNameLength(const QString &name);

// `stem` followed by `tail`, the stem cut after a whole character (a user-perceived one: a
// syllable with its combining marks, an emoji with its modifiers) so that the name fits `limit`.
// A tail that does not fit on its own comes back alone.
QString fittedFileName(const QString &stem, const QString &tail, int limit);

} // namespace tovana
