#include "core/queue/queuestore.h"

#include "core/common/fileidentity.h"
#include "core/queue/queue.h"
#include "core/queue/storedqueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace tovana {

namespace {

// A turn's share of copying a long queue for its write.
constexpr qint64 snapshotSliceNanos = 5'000'000;
constexpr qint64 maximumSaveDelayMs = 5000;

// What a row keeps in the store; a change of anything else needs no comparison.
constexpr QueueChanges stored = QueueChanges(QueueChange::Status) | QueueChange::Output |
                                QueueChange::Subtitle | QueueChange::Settings;

std::optional<qint64> sizeOnDisk(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return info.size();
}

// Writes all of `bytes`, or says why not (a short count is a full disk or quota).
QString writeAll(QSaveFile &file, const QByteArray &bytes)
{
    const qint64 written = file.write(bytes);
    if (written == bytes.size())
        return {};
#ifndef Q_OS_WIN
    // The system's reason for the short count is still in errno: Qt keeps no text for it.
    if (written >= 0 && errno != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
#endif
    return written < 0 ? file.errorString()
                       : QStringLiteral("%1 / %2 바이트만 썼습니다").arg(written).arg(bytes.size());
}

// The written bytes on the disk, not only in the system's cache: some file systems report a full
// disk or an I/O error only here.
QString syncToDisk(QSaveFile &file)
{
    if (!file.flush())
        return file.errorString();
#ifndef Q_OS_WIN
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return QString::fromLocal8Bit(std::strerror(errno));
#endif
    return {};
}

// queue.json → queue.damaged-20250102-030405.json beside it.
QString setAsidePath(const QString &path)
{
    const QFileInfo info(path);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName() +
                         QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = stem + QLatin1Char('.') + info.suffix();
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(info.suffix());
    return candidate;
}

// Allocated apart from its count, so the writer's weak reference keeps none of it.
std::shared_ptr<const QueueItem> storedPartOf(const QueueItem &item)
{
    return std::shared_ptr<const QueueItem>(new QueueItem(storedPart(item)));
}

} // namespace

// The store's thread: the files' texts, each made once and kept while its row is unchanged, and
// the safe write of the whole.
class QueueWriter : public QObject {
public:
    using Rows = QList<std::shared_ptr<const QueueItem>>;

    // Why the file could not be written; empty when it was.
    QString write(const QString &path, const Rows &rows)
    {
        QHash<quint64, Text> kept;
        kept.reserve(rows.size());
        QList<QByteArray> files;
        files.reserve(rows.size());
        for (const std::shared_ptr<const QueueItem> &row : rows) {
            if (!row)
                continue;
            Text text = texts.value(row->id);
            if (text.of.lock() != row)
                text = {row, storedFile(*row)};
            files.append(text.text);
            kept.insert(row->id, std::move(text));
        }
        texts = std::move(kept);
        return writeFile(path, storedQueueText(files));
    }

private:
    struct Text {
        // Not held: a part the queue dropped goes at once (a cleared long queue is hundreds of
        // megabytes), and an expired one is never taken for a new part at its address.
        std::weak_ptr<const QueueItem> of;
        QByteArray text;
    };

    static QString writeFile(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(path).path());
        // Unbuffered, so no write is left to a flush whose failure the commit would not see;
        // every step is checked before the new file takes the old one's place, and a failed one
        // leaves the old file as it was.
        QSaveFile file(path);
        QString error;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            error = file.errorString();
        if (error.isEmpty()) {
            errno = 0;
            error = writeAll(file, text);
        }
        if (error.isEmpty())
            error = syncToDisk(file);
        if (error.isEmpty() && !file.commit())
            error = file.errorString();
        if (!error.isEmpty())
            file.cancelWriting();
        return error;
    }

    QHash<quint64, Text> texts;
};

int queueSaveDelayMs(qint64 lastSaveMs, int minimumMs)
{
    return int(std::clamp<qint64>(10 * lastSaveMs, minimumMs, maximumSaveDelayMs));
}

QString QueueStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/queue.json");
}

QueueStore::QueueStore(const QString &path, QObject *parent)
    : QObject(parent), path(path), timer(new QTimer(this)), thread(new QThread(this)),
      writer(new QueueWriter)
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &QueueStore::saveSoon);
    writer->moveToThread(thread);
    connect(thread, &QThread::finished, writer, &QObject::deleteLater);
    thread->start();
}

QueueStore::~QueueStore()
{
    saveNow();
    // A write handed over is finished before the thread goes.
    QMetaObject::invokeMethod(
        writer, [] {}, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
}

QueueStore::Read QueueStore::read(const QString &path)
{
    Read result;
    QFile file(path);
    if (!file.exists())
        return result;
    StoredQueue stored;
    if (file.open(QIODevice::ReadOnly))
        stored = readStoredQueue(file.readAll());
    else
        stored.error = file.errorString();
    file.close();
    if (stored.error.isEmpty()) {
        RestoredQueue restored =
            restoreQueue(std::move(stored.items), sizeOnDisk,
                         [](const QString &source) { return fileIdentity(source); });
        result.items = std::move(restored.items);
        result.notes.missing = restored.missing;
        result.notes.duplicates = restored.duplicates;
        result.notes.halfWritten = std::move(restored.halfWritten);
    } else {
        qWarning("The stored queue %s cannot be read (%s)", qPrintable(path),
                 qPrintable(stored.error));
        result.notes.damaged = true;
        const QString aside = setAsidePath(path);
        if (QFile::rename(path, aside))
            result.notes.setAside = aside;
    }
    return result;
}

QueueStore::Restored QueueStore::restoreInto(Queue *target)
{
    return restoreInto(target, read(path));
}

QueueStore::Restored QueueStore::restoreInto(Queue *target, Read stored)
{
    target->appendItems(std::move(stored.items));
    follow(target);
    // What was restored differs from what was stored (running files wait, gone ones left).
    dirty = true;
    saveNow();
    return stored.notes;
}

void QueueStore::follow(Queue *target)
{
    model = target;
    rows.clear();
    remember(0, model->count() - 1);
    connect(model, &Queue::added, this, [this](int first, int last) {
        remember(first, last);
        restartTaking();
        changed();
    });
    connect(model, &Queue::aboutToRemove, this, [this](int first, int last) {
        restartTaking();
        for (int row = first; row <= last; ++row)
            rows.remove(model->at(row).id);
        if (rows.size() < rows.capacity() / 4)
            rows.squeeze();
        changed();
    });
    connect(model, &Queue::moved, this, [this] {
        restartTaking();
        changed();
    });
    // Progress and probes change nothing that is stored: most updates end here.
    connect(model, &Queue::changed, this, [this](quint64 id, QueueChanges what) {
        if (what & stored)
            compare(id);
    });
    connect(model, &Queue::manyChanged, this, [this](const QList<quint64> &ids, QueueChanges what) {
        if (what & stored) {
            for (quint64 id : ids)
                compare(id);
        }
    });
    connect(model, &QObject::destroyed, this, [this] {
        stopTaking();
        model = nullptr;
        timer->stop();
    });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &QueueStore::saveNow);
}

void QueueStore::remember(int first, int last)
{
    rows.reserve(model->count());
    for (int row = first; row <= last; ++row)
        rows.insert(model->at(row).id, storedPartOf(model->at(row)));
}

void QueueStore::compare(quint64 id)
{
    const QueueItem *item = model->find(id);
    if (!item)
        return;
    std::shared_ptr<const QueueItem> &kept = rows[id];
    if (kept && storedAlike(*kept, *item))
        return;
    kept = storedPartOf(*item);
    changed();
}

void QueueStore::changed()
{
    dirty = true;
    // Counted from the first unwritten change, so a steady stream of them still gets written.
    if (!timer->isActive() && !writing)
        timer->start(queueSaveDelayMs(lastSaveMs));
}

QueueStore::Rows QueueStore::snapshot()
{
    Rows parts;
    parts.reserve(model->count());
    for (int row = 0; row < model->count(); ++row)
        parts.append(rows.value(model->at(row).id));
    dirty = false;
    return parts;
}

void QueueStore::saveSoon()
{
    timer->stop();
    if (!dirty || !model)
        return;
    if (writing > 0) {
        soonAfter = true;
        return;
    }
    // Counts as under way from here: changes meanwhile are written after it.
    ++writing;
    dirty = false;
    taking.reserve(model->count());
    takenRows = 0;
    takeSlice();
}

void QueueStore::takeSlice()
{
    if (takenRows < 0 || !model)
        return;
    QElapsedTimer clock;
    clock.start();
    const int count = model->count();
    while (takenRows < count) {
        taking.append(rows.value(model->at(takenRows++).id));
        // A long queue's copy takes tens of milliseconds: the window gets its turns between.
        if (takenRows % 1024 == 0 && clock.nsecsElapsed() > snapshotSliceNanos) {
            QTimer::singleShot(1, this, &QueueStore::takeSlice);
            return;
        }
    }
    takenRows = -1;
    const int number = ++handedOver;
    QMetaObject::invokeMethod(
        writer,
        [this, writer = writer, number, target = path, parts = std::exchange(taking, {})] {
            QElapsedTimer clock;
            clock.start();
            const QString error = writer->write(target, parts);
            const qint64 ms = clock.elapsed();
            QMetaObject::invokeMethod(
                this, [this, number, error, ms] { written(number, error, ms); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void QueueStore::restartTaking()
{
    if (takenRows < 0)
        return;
    // Rows came, went or moved: what was taken is out of order.
    taking.clear();
    takenRows = 0;
}

void QueueStore::stopTaking()
{
    if (takenRows < 0)
        return;
    taking = {};
    takenRows = -1;
    --writing;
    dirty = true;
}

void QueueStore::saveNow()
{
    stopTaking();
    timer->stop();
    if (!dirty || !model)
        return;
    const int number = ++handedOver;
    QString error;
    qint64 ms = 0;
    // Behind any write under way on the store's thread, and waited for.
    QMetaObject::invokeMethod(
        writer,
        [&, parts = snapshot()] {
            QElapsedTimer clock;
            clock.start();
            error = writer->write(path, parts);
            ms = clock.elapsed();
        },
        Qt::BlockingQueuedConnection);
    ++writing; // reported here and now
    written(number, error, ms);
}

void QueueStore::written(int number, const QString &error, qint64 ms)
{
    --writing;
    // A later write reported first (saveNow) already says how the file stands.
    if (number > reported) {
        reported = number;
        lastSaveMs = ms;
        if (!error.isEmpty()) {
            dirty = true; // written again with the next change, or before the end
            if (!std::exchange(failing, true))
                emit saveFailed(error);
        } else {
            failing = false;
        }
    }
    // Changes that came while it was written.
    if (dirty && !writing && model && !failing) {
        if (std::exchange(soonAfter, false))
            saveSoon();
        else
            timer->start(queueSaveDelayMs(lastSaveMs));
    }
}

} // namespace tovana
