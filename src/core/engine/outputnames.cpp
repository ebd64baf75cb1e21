#include "core/engine/outputnames.h"

#include "core/engine/namelimit.h"

#include <QDir>
#include <QFileInfo>

namespace tovana {

namespace {

// `dir`/<input's base name><suffix>.<extension>, fitted to `limit`.
QString outputPath(const QString &input, const QString &dir, const QString &suffix,
                   const QString &extension, int limit)
{
    return dir + QLatin1Char('/') +
           fittedFileName(QFileInfo(input).completeBaseName(),
                          suffix + QLatin1Char('.') + extension, limit);
}

// `folder`/`name`, also when the folder is the root.
QString inFolder(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The canonical form of an absolute folder, through `folders`: a folder that is no link is its
// name in its parent's canonical form, so each new folder of a known tree costs one look at it.
QString canonicalFolder(const QString &folder, FolderIdentities *folders)
{
    if (const auto known = folders->constFind(folder); known != folders->cend())
        return *known;
    const QFileInfo info(folder);
    QString canonical;
    const bool plainPath = QDir::cleanPath(folder) == folder && !info.isRoot();
    if (plainPath && info.isDir() && !info.isSymLink())
        canonical = inFolder(canonicalFolder(info.absolutePath(), folders), info.fileName());
    else if (info.exists())
        canonical = info.canonicalFilePath();
    else
        canonical = QDir::cleanPath(folder);
    folders->insert(folder, canonical);
    return canonical;
}

} // namespace

QString plainOutputPath(const QString &input, const QString &dir, const QString &extension)
{
    return outputPath(input, dir, {}, extension, fileNameLimit(dir));
}

QString fileIdentity(const QString &path, const QString &baseDir, FolderIdentities *folders)
{
    const QString full =
        QDir::isRelativePath(path) && !baseDir.isEmpty() ? QDir(baseDir).filePath(path) : path;
    const QFileInfo info(full);
    const auto folderOf = [&info] {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        return folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder;
    };
    QString id;
    if (folders && !info.isSymLink()) {
        // Not a link itself: what it names is its name in its folder's canonical path.
        id = inFolder(canonicalFolder(info.absolutePath(), folders), info.fileName());
    } else {
        id = info.canonicalFilePath();
        if (id.isEmpty())
            id = folderOf() + QLatin1Char('/') + info.fileName();
    }
#ifdef Q_OS_WIN
    id = id.toCaseFolded();
#endif
    return id;
}

OutputNamer::OutputNamer(const QStringList &inputs)
{
    for (const QString &input : inputs) {
        const QString id = fileIdentity(input, {}, &folders);
        inputIds.insert(id);
        identityOfInput.insert(input, id);
    }
}

bool OutputNamer::isTaken(const QString &output, const QString &outputId,
                          const QString &inputId) const
{
    if (inputIds.contains(outputId))
        return true;
    const auto owner = ownerOfOutput.constFind(outputId);
    if (owner != ownerOfOutput.cend())
        return *owner != inputId;
    return avoidExisting && QFileInfo::exists(output);
}

int OutputNamer::nameLimit(const QString &dir)
{
    auto it = nameLimits.constFind(dir);
    if (it == nameLimits.constEnd())
        it = nameLimits.insert(dir, fileNameLimit(dir));
    return *it;
}

QString OutputNamer::take(const QString &input, const QString &dir, const QString &extension,
                          const QString &baseDir)
{
    const auto known = identityOfInput.constFind(input);
    const QString inputId =
        known != identityOfInput.cend() ? *known : fileIdentity(input, {}, &folders);
    const int limit = nameLimit(QDir(baseDir).filePath(dir));
    QString suffix;
    QString output = outputPath(input, dir, suffix, extension, limit);
    QString outputId = fileIdentity(output, baseDir, &folders);
    if (outputId == inputId) {
        suffix = QStringLiteral("_enc");
        output = outputPath(input, dir, suffix, extension, limit);
        outputId = fileIdentity(output, baseDir, &folders);
    }

    // A file queued twice gets what it got the first time. Taken names stay taken, so every other
    // file skips the numbers already handed out for this name.
    const QString givenKey = inputId + QLatin1Char('\n') + outputId;
    if (const auto given = givenToInput.constFind(givenKey); given != givenToInput.cend())
        return *given;
    const auto numbered = [&](int n) {
        return outputPath(input, dir, suffix + QStringLiteral("_%1").arg(n), extension, limit);
    };
    int &next = nextNumber[outputId];
    int n = 2;
    if (next > 2) {
        output = numbered(next);
        outputId = fileIdentity(output, baseDir, &folders);
        n = next + 1;
    }
    for (; isTaken(output, outputId, inputId); ++n) {
        output = numbered(n);
        outputId = fileIdentity(output, baseDir, &folders);
    }
    next = n;
    ownerOfOutput.insert(outputId, inputId);
    givenToInput.insert(givenKey, output);
    return output;
}

} // namespace tovana
