#pragma once

#include <QString>

// An output appears under its final name only complete: ffmpeg writes a partial file beside it,
// which takes the final name once the encode succeeded and goes when it did not.
namespace tovana {

// A hidden name beside the output that keeps its extension, so ffmpeg picks the output's format;
// `id` keeps two files of one batch with the same output apart.
QString partialOutputPath(const QString &output, quint64 id);

struct CommittedOutput {
    QString path;  // where the output now is; empty on failure
    QString error; // why it could not be put in place
};

// Gives the finished partial file its final name. A file already at `output` is replaced only
// when `replaceExisting`; otherwise (it appeared while encoding) the output takes the next free
// numbered name, also when one appears at that very moment.
CommittedOutput commitPartialOutput(const QString &partial, const QString &output,
                                    bool replaceExisting);

void discardPartialOutput(const QString &partial);

enum class RenameResult { Done, TargetExists, Failed };
// Renames `from` to `to` unless something is at `to`, decided in the same step where the file
// system allows (Linux, Windows); `*error` says why it failed.
RenameResult renameWithoutReplacing(const QString &from, const QString &to, QString *error);

} // namespace tovana
