#pragma once

#include <QByteArray>
#include <QString>

// Permission bits do not stop root, and CI runs as root: a case about them runs again there in a
// child as the unprivileged user "nobody" (setpriv), in a scratch folder that user can write.
namespace tovana::test {

struct UnprivilegedRun {
    bool passed = false; // the child ran the function and it passed
    QByteArray output;
};

// Runs this test program's `function` as "nobody" and reports whether it passed there.
UnprivilegedRun rerunUnprivileged(const char *function);

// Where a rerun case works: the scratch folder it was given, else `ownFolder`.
QString unprivilegedScratch(const QString &ownFolder);

} // namespace tovana::test
