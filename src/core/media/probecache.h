#pragma once

#include "core/media/mediaprobe.h"

#include <QHash>
#include <QString>
#include <optional>

// What ffprobe said about a file, kept while the file stays as it was: the same path with the
// same size and modification time, asked of the same ffprobe, answers without another run.
namespace tovana {

struct ProbeKey {
    QString path;
    qint64 size = -1;
    qint64 modifiedMs = 0;
    QString tool; // the ffprobe that answered, with its size and time
    bool operator==(const ProbeKey &other) const
    {
        return path == other.path && size == other.size && modifiedMs == other.modifiedMs &&
               tool == other.tool;
    }
};

// The file as it stands on disk; nothing when it is not a regular file.
std::optional<ProbeKey> probeKeyOf(const QString &path, const QString &tool);

class ProbeCache {
public:
    // More files than a queue ever holds; past it the oldest half goes.
    static constexpr int defaultCapacity = 250000;

    explicit ProbeCache(int capacity = defaultCapacity) : capacity(capacity) {}

    std::optional<MediaProbeResult> find(const ProbeKey &key) const;
    void insert(const ProbeKey &key, const MediaProbeResult &result);
    int size() const { return int(entries.size()); }
    void clear() { entries.clear(); }

private:
    struct Entry {
        ProbeKey key;
        MediaProbeResult result;
        quint64 stamp = 0;
    };
    int capacity;
    quint64 nextStamp = 0;
    QHash<QString, Entry> entries; // by path: a file changed since replaces its old answer
    QString sharedTool;            // the text of the last entry's tool
};

// The program's one cache, for every MediaProbe it makes (the main thread's).
ProbeCache &sharedProbeCache();

} // namespace tovana
