#include "core/media/probecache.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <utility>
#include <vector>

namespace tovana {

std::optional<ProbeKey> probeKeyOf(const QString &path, const QString &tool)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    // Another ffprobe, or the same one replaced, may read the file otherwise.
    const QFileInfo program(tool);
    const QString toolVersion =
        QStringLiteral("%1|%2|%3")
            .arg(program.absoluteFilePath(), QString::number(program.size()),
                 QString::number(program.lastModified().toMSecsSinceEpoch()));
    return ProbeKey{info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch(),
                    toolVersion};
}

std::optional<MediaProbeResult> ProbeCache::find(const ProbeKey &key) const
{
    const auto it = entries.constFind(key.path);
    if (it == entries.cend() || !(it->key == key))
        return std::nullopt;
    return it->result;
}

void ProbeCache::insert(const ProbeKey &key, const MediaProbeResult &result)
{
    if (int(entries.size()) >= capacity && !entries.contains(key.path)) {
        // The older half goes at once, so a full cache is not sorted again for every file.
        std::vector<quint64> stamps;
        stamps.reserve(entries.size());
        for (const Entry &entry : std::as_const(entries))
            stamps.push_back(entry.stamp);
        const auto middle = stamps.begin() + stamps.size() / 2;
        std::nth_element(stamps.begin(), middle, stamps.end());
        const quint64 cut = *middle;
        entries.removeIf([cut](const auto &entry) { return entry.value().stamp < cut; });
    }
    Entry entry{key, result, nextStamp++};
    // Every entry names the same ffprobe: one copy of its text, not one per file.
    if (entry.key.tool == sharedTool)
        entry.key.tool = sharedTool;
    else
        sharedTool = entry.key.tool;
    entries.insert(key.path, std::move(entry));
}

ProbeCache &sharedProbeCache()
{
    static ProbeCache cache;
    return cache;
}

} // namespace tovana
