/*
 * Sorts candidates into files to add and files already queued, comparing identities instead of
 * path texts. The shorter withoutQueued works the identities out itself and passes them to the
 * other, which does the sorting.
 */
#include "core/queue/newfiles.h"

#include "core/common/fileidentity.h"

namespace tovana {

QStringList fileIdentities(const QStringList &paths)
{
    QStringList ids;
    ids.reserve(paths.size());
    FolderIdentities folders;
    for (const QString &path : paths)
        ids << fileIdentity(path, {}, &folders);
    return ids;
}

FilesToAdd withoutQueued(const QList<QueueFile> &candidates, QSet<QString> queued)
{
    QStringList paths;
    paths.reserve(candidates.size());
    for (const QueueFile &file : candidates)
        paths << file.path;
    return withoutQueued(candidates, fileIdentities(paths), std::move(queued));
}

// `ids` needs an entry for each candidate, since both are read by the same index. `queued` is a
// copy that grows along the way, so repeats among the candidates are caught too: for A, B, A with
// B queued, one A is added and alreadyQueued is 2.
FilesToAdd withoutQueued(const QList<QueueFile> &candidates, const QStringList &ids,
                         QSet<QString> queued)
{
    FilesToAdd result;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString &id = ids.at(i);
        if (queued.contains(id)) {
            ++result.alreadyQueued;
            continue;
        }
        queued.insert(id);
        result.files << candidates.at(i);
        result.ids << id;
    }
    return result;
}

QString addedFilesText(int added, int alreadyQueued)
{
    if (alreadyQueued < 1)
        return {};
    const QString left =
        QStringLiteral("이미 목록에 있는 파일 %1개는 다시 추가하지 않았습니다.").arg(alreadyQueued);
    if (added < 1)
        return left;
    return QStringLiteral("파일 %1개를 추가했습니다. ").arg(added) + left;
}

} // namespace tovana
