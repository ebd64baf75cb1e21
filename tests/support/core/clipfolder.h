#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tovana::test {

// A temporary folder for tests that convert trees of clips: a work folder of its own per test,
// and each kind of clip made once (makeClip) and copied where it is wanted.
class ClipFolder {
public:
    bool isValid() const { return dir.isValid(); }
    // `name` below the folder, made.
    QString work(const QString &name) const;
    // A clip of `seconds` with `extraOutputArgs` at `path` (its folders made); the container
    // follows the path's suffix.
    bool copyClip(const QString &path, double seconds = 1.0,
                  const QStringList &extraOutputArgs = {}) const;

private:
    QTemporaryDir dir;
};

// The files below `folder`, each as its path from there ("시즌 1/a.mp4"), hidden ones too.
QStringList filesBelow(const QString &folder);

} // namespace tovana::test
