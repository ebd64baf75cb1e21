#pragma once

#include <QString>
#include <memory>

// An output appears under its final name only complete: ffmpeg writes a partial file in a
// private folder beside it (mode 0700, a random name made exclusively, so no other run, window or
// planted link can meet it there), which takes the final name once the encode succeeded and goes
// with its folder when it did not. A run holds a lock on each of its private folders; one without
// it was left by a run that died.
namespace tovana {

// Keeps a private folder locked as in use while it lives.
class PartialFolderHold;

struct PartialOutput {
    QString path;  // <output folder>/.tovana-part-XXXXXX/<output's name>; empty on failure
    QString error; // why no private folder could be made
    std::shared_ptr<PartialFolderHold> hold;
};
// Makes the private folder for one output, locked for as long as `hold` lives.
PartialOutput createPartialOutput(const QString &output);

// Whether `partial` has the form of a partial output of `output`: its name in a private folder
// of the output's folder. Only the names are looked at.
bool isPartialOutputOf(const QString &partial, const QString &output);

// Removes what runs that died left in `folder`: private folders no live run holds, with the
// regular files in them (links are removed, never followed).
void removeStalePartialOutputs(const QString &folder);

// Removes a partial output an earlier run recorded for `output`, only when it has the form of
// one, is a regular file (a link is left alone) and no live run holds its folder.
bool removeRecordedPartialOutput(const QString &partial, const QString &output);

struct CommittedOutput {
    QString path;  // where the output now is; empty on failure
    QString error; // why it could not be put in place
};

// Gives the finished partial file its final name. A file already at `output` is replaced only
// when `replaceExisting`; otherwise (it appeared while encoding) the output takes the next free
// numbered name, also when one appears at that very moment.
CommittedOutput commitPartialOutput(const QString &partial, const QString &output,
                                    bool replaceExisting);

// Removes the partial file and its private folder.
void discardPartialOutput(const QString &partial);

enum class RenameResult { Done, TargetExists, Failed };
// Renames `from` to `to` unless something is at `to`, decided in the same step where the file
// system allows (Linux, Windows); `*error` says why it failed.
RenameResult renameWithoutReplacing(const QString &from, const QString &to, QString *error);

} // namespace tovana
