#include "core/engine/outputnames.h"

#include "core/engine/namelimit.h"
#include "core/queue/queuefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <thread>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace tovana {

namespace {

// `dir`/<stem><suffix>.<extension>, fitted to `limit`.
QString outputPath(const QString &stem, const QString &dir, const QString &suffix,
                   const QString &extension, int limit)
{
    return dir + QLatin1Char('/') +
           fittedFileName(stem, suffix + QLatin1Char('.') + extension, limit);
}

// A relative `path` from `baseDir` (the current folder when empty).
QString resolved(const QString &path, const QString &baseDir)
{
    return QDir::isRelativePath(path) && !baseDir.isEmpty() ? QDir(baseDir).filePath(path) : path;
}

// A name as it is part of an identity.
QString comparableName(const QString &name)
{
#ifdef Q_OS_WIN
    return name.toCaseFolded();
#else
    return name;
#endif
}

// Whether `path` is a link, by one look at it.
bool isLink(const QString &path)
{
#ifdef Q_OS_WIN
    return QFileInfo(path).isSymLink();
#else
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
#endif
}

} // namespace

QString plainOutputPath(const QString &input, const QString &dir, const QString &extension)
{
    return outputPath(QFileInfo(input).completeBaseName(), dir, {}, extension, fileNameLimit(dir));
}

OutputNamer::OutputNamer(const QStringList &inputs) : inputs(inputs)
{
    // An input that shares its folder with others is found in the folder's listing, read once.
    // Each other input's folder is found in its parent's listing (one for a library's many
    // folders), and the input itself costs a look at the disk (is it a link?), which is most of
    // planning a batch of many folders: a long list of those is looked at by a few threads.
    constexpr int listedFrom = 3;
    QHash<QString, int> inFolder;
    for (const QString &input : inputs)
        ++inFolder[folderText(input)];
    inputIds.resize(inputs.size());
    QList<qsizetype> alone;
    // The parents of lone inputs' folders, listed here; the threads only read them.
    struct Parent {
        QHash<QString, bool> names;
        QString identityPrefix; // of a name in it that is no link, less the name
    };
    QHash<QString, Parent> parents;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QString folder = folderText(inputs.at(i));
        if (inFolder.value(folder) >= listedFrom) {
            inputIds[i] = listedIdentity(inputs.at(i));
            continue;
        }
        alone.append(i);
        if (const QString parent = folderText(folder); !parents.contains(parent)) {
            QString prefix = unlinkedFileIdentity(parent + QStringLiteral("/x"), {}, &folders);
            prefix.chop(1);
            parents.insert(parent, {listing.names(parent), prefix});
        }
    }
    constexpr qsizetype perThread = 5000;
    const int threads = int(std::clamp<qsizetype>(alone.size() / perThread, 1,
                                                  std::min(4, QThread::idealThreadCount())));
    const auto look = [&](qsizetype from, qsizetype to) {
        FolderIdentities own;
        for (qsizetype k = from; k < to; ++k) {
            const QString &input = inputs.at(alone.at(k));
            const QString folder = folderText(input);
            const QString folderName = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
            const Parent &parent = *parents.constFind(folderText(folder));
            const auto entry = parent.names.constFind(folderNameKey(folderName));
            const bool plain = entry != parent.names.cend() && !*entry &&
                               QDir::isAbsolutePath(folder) && QDir::cleanPath(folder) == folder;
            inputIds[alone.at(k)] =
                plain && !isLink(input)
                    ? parent.identityPrefix + comparableName(folderName) + QLatin1Char('/') +
                          comparableName(input.mid(input.lastIndexOf(QLatin1Char('/')) + 1))
                    : fileIdentity(input, {}, &own);
        }
    };
    std::vector<std::thread> helpers;
    const qsizetype share = (alone.size() + threads - 1) / threads;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(look, t * share, std::min(alone.size(), (t + 1) * share));
    look(0, std::min(alone.size(), share));
    for (std::thread &helper : helpers)
        helper.join();
    // Every input's file is taken; only inputs that name one file between them share outputs.
    owners.reserve(inputs.size() * 2);
    for (const QString &id : std::as_const(inputIds)) {
        if (owners.contains(id))
            sharedIds.insert(id);
        else
            owners.insert(id, QString());
    }
    for (qsizetype i = 0; !sharedIds.isEmpty() && i < inputs.size(); ++i) {
        if (sharedIds.contains(inputIds.at(i)))
            sharedInputs.insert(inputs.at(i));
    }
}

QString OutputNamer::listedIdentity(const QString &path)
{
    // Only a link needs its own look: anything else is its name in its folder.
    return listing.find(path) == FolderListing::Entry::Link
               ? fileIdentity(path, {}, &folders)
               : unlinkedFileIdentity(path, {}, &folders);
}

QString OutputNamer::inputIdentity(const QString &input, bool *known)
{
    *known = true;
    if (nextInput < inputs.size() && inputs.at(nextInput) == input)
        return inputIds.at(nextInput++);
    if (idOfInput.isEmpty()) {
        idOfInput.reserve(inputs.size());
        for (qsizetype i = 0; i < inputs.size(); ++i)
            idOfInput.insert(inputs.at(i), inputIds.at(i));
    }
    if (const auto id = idOfInput.constFind(input); id != idOfInput.cend())
        return *id;
    *known = false;
    return fileIdentity(input, {}, &folders);
}

const OutputNamer::Folder &OutputNamer::folder(const QString &dir, const QString &baseDir)
{
    const QString key = baseDir.isEmpty() ? dir : dir + QLatin1Char('\n') + baseDir;
    if (const auto known = outputFolders.constFind(key); known != outputFolders.cend())
        return *known;
    Folder made;
    made.resolved = resolved(dir, baseDir);
    made.resolvedIsDir = made.resolved == dir;
    // Any name that is no link has the same folder part.
    made.identityPrefix = unlinkedFileIdentity(made.resolved + QStringLiteral("/x"), {}, &folders);
    made.identityPrefix.chop(1);
#ifndef Q_OS_WIN // there an identity is case-folded
    made.identityIsPath =
        made.identityPrefix.size() == dir.size() + 1 && made.identityPrefix.startsWith(dir);
#endif
    made.limit = fileNameLimit(made.resolved);
    return *outputFolders.insert(key, made);
}

void OutputNamer::Candidate::place(const Folder &where, const QString &dir, QString fileName,
                                   OutputNamer &namer)
{
    name = std::move(fileName);
    output = dir + QLatin1Char('/') + name;
    full = where.resolvedIsDir ? output : where.resolved + QLatin1Char('/') + name;
    if (namer.listing.find(full) == FolderListing::Entry::Link)
        id = fileIdentity(full, {}, &namer.folders);
    else
        id = where.identityIsPath ? output : where.identityPrefix + comparableName(name);
}

bool OutputNamer::claim(const Candidate &candidate, const QString &inputId)
{
    if (const auto owner = owners.constFind(candidate.id); owner != owners.cend())
        return !owner->isNull() && *owner == inputId;
    if (avoidExisting && listing.exists(candidate.full))
        return false;
    owners.insert(candidate.id, inputId);
    return true;
}

QString OutputNamer::take(const QString &input, const QString &dir, const QString &extension,
                          const QString &baseDir)
{
    bool known = false;
    const QString inputId = inputIdentity(input, &known);
    const Folder &where = folder(dir, baseDir);
    // The complete base name, cut as text.
    const QStringView fileName = QStringView(input).sliced(input.lastIndexOf(QLatin1Char('/')) + 1);
    const QString stem = fileName.left(fileName.lastIndexOf(QLatin1Char('.'))).toString();
    const QString dotExtension = QLatin1Char('.') + extension;
    QString suffix;
    Candidate candidate;
    candidate.place(where, dir, fittedFileName(stem, dotExtension, where.limit), *this);
    if (candidate.id == inputId) {
        suffix = QStringLiteral("_enc");
        candidate.place(where, dir, fittedFileName(stem, suffix + dotExtension, where.limit),
                        *this);
    }

    // A file named twice gets what it got the first time. Taken names stay taken, so every other
    // file skips the numbers already handed out for this name.
    const bool shared = !known || sharedIds.contains(inputId);
    const QString givenKey = shared ? inputId + QLatin1Char('\n') + candidate.id : QString();
    if (shared) {
        if (const auto given = givenToShared.constFind(givenKey); given != givenToShared.cend())
            return *given;
    }
    const QString unnumbered = candidate.id;
    const auto numbered = [&](int n) {
        candidate.place(
            where, dir,
            fittedFileName(stem, suffix + QLatin1Char('_') + QString::number(n) + dotExtension,
                           where.limit),
            *this);
    };
    int n = 2;
    if (const auto next = nextNumber.constFind(unnumbered);
        next != nextNumber.cend() && *next > 2) {
        n = *next;
        numbered(n++);
    }
    for (; !claim(candidate, inputId); ++n)
        numbered(n);
    if (n > 2)
        nextNumber.insert(unnumbered, n);
    if (shared)
        givenToShared.insert(givenKey, candidate.output);
    return candidate.output;
}

} // namespace tovana
