#include "core/queue/newfiles.h"

#include "core/common/fileidentity.h"

namespace tovana {

FilesToAdd withoutQueued(const QList<QueueFile> &candidates, QSet<QString> queued)
{
    FilesToAdd result;
    FolderIdentities folders;
    for (const QueueFile &file : candidates) {
        const QString id = fileIdentity(file.path, {}, &folders);
        if (queued.contains(id)) {
            ++result.alreadyQueued;
            continue;
        }
        queued.insert(id);
        result.files << file;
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
