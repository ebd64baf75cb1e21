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

} // namespace

QString plainOutputPath(const QString &input, const QString &dir, const QString &extension)
{
    return outputPath(input, dir, {}, extension, fileNameLimit(dir));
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
