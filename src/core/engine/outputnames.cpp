#include "core/engine/outputnames.h"

#include <QDir>
#include <QFileInfo>

namespace tovana {

QString plainOutputPath(const QString &input, const QString &dir, const QString &extension)
{
    return dir + QLatin1Char('/') + QFileInfo(input).completeBaseName() + QLatin1Char('.') +
           extension;
}

QString fileIdentity(const QString &path, const QString &baseDir)
{
    const QString full =
        QDir::isRelativePath(path) && !baseDir.isEmpty() ? QDir(baseDir).filePath(path) : path;
    const QFileInfo info(full);
    QString id = info.canonicalFilePath();
    if (id.isEmpty()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        id = (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') +
             info.fileName();
    }
#ifdef Q_OS_WIN
    id = id.toCaseFolded();
#endif
    return id;
}

OutputNamer::OutputNamer(const QStringList &inputs)
{
    for (const QString &input : inputs) {
        const QString id = fileIdentity(input);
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

QString OutputNamer::take(const QString &input, const QString &dir, const QString &extension,
                          const QString &baseDir)
{
    const auto known = identityOfInput.constFind(input);
    const QString inputId = known != identityOfInput.cend() ? *known : fileIdentity(input);
    QString output = plainOutputPath(input, dir, extension);
    QString outputId = fileIdentity(output, baseDir);
    if (outputId == inputId) {
        output = dir + QLatin1Char('/') + QFileInfo(input).completeBaseName() +
                 QStringLiteral("_enc.") + extension;
        outputId = fileIdentity(output, baseDir);
    }

    const QString stem = output.chopped(extension.size() + 1);
    for (int n = 2; isTaken(output, outputId, inputId); ++n) {
        output = QStringLiteral("%1_%2.%3").arg(stem).arg(n).arg(extension);
        outputId = fileIdentity(output, baseDir);
    }
    ownerOfOutput.insert(outputId, inputId);
    return output;
}

} // namespace tovana
