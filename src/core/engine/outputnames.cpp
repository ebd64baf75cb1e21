#include "core/engine/outputnames.h"

#include "core/engine/namelimit.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <thread>
#include <vector>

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

} // namespace

QString plainOutputPath(const QString &input, const QString &dir, const QString &extension)
{
    return outputPath(QFileInfo(input).completeBaseName(), dir, {}, extension, fileNameLimit(dir));
}

OutputNamer::OutputNamer(const QStringList &inputs)
{
    // An input that shares its folder with others is found in the folder's listing, read once.
    // Each other input costs a look at the disk (is it a link?), which is most of planning a
    // batch of many folders: a long list of those is looked at by a few threads at once.
    constexpr int listedFrom = 3;
    QHash<QString, int> inFolder;
    for (const QString &input : inputs)
        ++inFolder[folderText(input)];
    QList<QString> ids(inputs.size());
    QList<qsizetype> alone;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (inFolder.value(folderText(inputs.at(i))) >= listedFrom)
            ids[i] = identity(inputs.at(i));
        else
            alone.append(i);
    }
    constexpr qsizetype perThread = 5000;
    const int threads = int(std::clamp<qsizetype>(alone.size() / perThread, 1,
                                                  std::min(4, QThread::idealThreadCount())));
    const auto look = [&](qsizetype from, qsizetype to) {
        FolderIdentities own;
        for (qsizetype k = from; k < to; ++k)
            ids[alone.at(k)] = fileIdentity(inputs.at(alone.at(k)), {}, &own);
    };
    std::vector<std::thread> helpers;
    const qsizetype share = (alone.size() + threads - 1) / threads;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(look, t * share, std::min(alone.size(), (t + 1) * share));
    look(0, std::min(alone.size(), share));
    for (std::thread &helper : helpers)
        helper.join();
    inputIds.reserve(inputs.size());
    identityOfInput.reserve(inputs.size());
    ownerOfOutput.reserve(inputs.size());
    givenToInput.reserve(inputs.size());
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        inputIds.insert(ids.at(i));
        identityOfInput.insert(inputs.at(i), ids.at(i));
    }
}

QString OutputNamer::identity(const QString &path, const QString &baseDir)
{
    const QString full = resolved(path, baseDir);
    // Only a link needs its own look: anything else is its name in its folder.
    return listing.find(full) == FolderListing::Entry::Link
               ? fileIdentity(full, {}, &folders)
               : unlinkedFileIdentity(full, {}, &folders);
}

bool OutputNamer::isTaken(const QString &output, const QString &baseDir, const QString &outputId,
                          const QString &inputId)
{
    if (inputIds.contains(outputId))
        return true;
    const auto owner = ownerOfOutput.constFind(outputId);
    if (owner != ownerOfOutput.cend())
        return *owner != inputId;
    return avoidExisting && listing.exists(resolved(output, baseDir));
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
    const int limit = nameLimit(baseDir.isEmpty() ? dir : QDir(baseDir).filePath(dir));
    // The complete base name, cut as text.
    const QString name = input.mid(input.lastIndexOf(QLatin1Char('/')) + 1);
    const QString stem = name.left(name.lastIndexOf(QLatin1Char('.')));
    QString suffix;
    QString output = outputPath(stem, dir, suffix, extension, limit);
    QString outputId = identity(output, baseDir);
    if (outputId == inputId) {
        suffix = QStringLiteral("_enc");
        output = outputPath(stem, dir, suffix, extension, limit);
        outputId = identity(output, baseDir);
    }

    // A file queued twice gets what it got the first time. Taken names stay taken, so every other
    // file skips the numbers already handed out for this name.
    const QString givenKey = inputId + QLatin1Char('\n') + outputId;
    if (const auto given = givenToInput.constFind(givenKey); given != givenToInput.cend())
        return *given;
    const auto numbered = [&](int n) {
        return outputPath(stem, dir, suffix + QLatin1Char('_') + QString::number(n), extension,
                          limit);
    };
    int &next = nextNumber[outputId];
    int n = 2;
    if (next > 2) {
        output = numbered(next);
        outputId = identity(output, baseDir);
        n = next + 1;
    }
    for (; isTaken(output, baseDir, outputId, inputId); ++n) {
        output = numbered(n);
        outputId = identity(output, baseDir);
    }
    next = n;
    ownerOfOutput.insert(outputId, inputId);
    givenToInput.insert(givenKey, output);
    return output;
}

} // namespace tovana
