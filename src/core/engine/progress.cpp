#include "core/engine/progress.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tovana {

QList<ProgressState> ProgressReader::feed(QByteArrayView bytes)
{
    QList<ProgressState> reports;
    for (const QByteArray &raw : lines.feed(bytes)) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("out_time")) {
            if (const auto position = parseOutTime(value))
                current.positionSec = *position;
        } else if (key == QLatin1String("speed")) {
            current.lastSpeed = value.trimmed();
        } else if (key == QLatin1String("progress")) {
            reports.append(current);
        }
    }
    return reports;
}

namespace {

// A share of 0 to 1 as a whole percent; anything that is no number counts as 0.
int percentOf(double share)
{
    const double pct = std::floor(share * 100 + 0.5);
    return pct >= 0 ? int(std::min(pct, 100.0)) : 0;
}

} // namespace

std::optional<double> parseOutTime(const QString &value)
{
    QStringView text(value);
    // ffmpeg signs the whole time ("-00:00:00.023220" before the first audio sample).
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text = text.mid(1);
    const QList<QStringView> parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    // A part that does not convert counts as 0, as toDouble gives; "nan" and "inf" do convert,
    // and a time that is no finite number is no position.
    const double seconds =
        parts[0].toDouble() * 3600 + parts[1].toDouble() * 60 + parts[2].toDouble();
    if (!std::isfinite(seconds))
        return std::nullopt;
    return negative ? -seconds : seconds;
}

int filePercent(double positionSec, double durationSec)
{
    if (!(durationSec > 0))
        return 0;
    return percentOf(positionSec / durationSec);
}

QString remainingTimeText(double positionSec, double durationSec, const QString &speed)
{
    if (!(durationSec > 0) || !speed.endsWith(QLatin1Char('x')))
        return {};
    const double rate = speed.chopped(1).toDouble();
    if (!(rate > 0))
        return {};
    const double remaining = (durationSec - positionSec) / rate;
    // Beyond what a whole number of seconds holds it means nothing (and would not convert).
    if (!(remaining >= 0) || !(remaining < 1e15))
        return {};
    const qint64 secs = qint64(remaining + 0.5);
    return QStringLiteral("%1:%2")
        .arg(secs / 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

QString speedExcludingPauses(const QString &speed, double positionSec, double pausedSec)
{
    if (!(pausedSec > 0) || !(positionSec > 0) || !speed.endsWith(QLatin1Char('x')))
        return speed;
    const double rate = speed.chopped(1).toDouble();
    if (!(rate > 0))
        return speed;
    const double running = positionSec / rate - pausedSec;
    const double corrected = positionSec / running;
    if (!(running > 0) || !std::isfinite(corrected))
        return speed;
    return QString::asprintf("%.3gx", corrected);
}

int weightedPercent(const QList<JobShare> &jobs)
{
    // No file is longer; a length read as more keeps the sums finite all the same.
    const auto lengthOf = [](const JobShare &job) { return std::min(job.duration, 1e9); };
    double known = 0;
    int knownCount = 0;
    for (const JobShare &job : jobs) {
        if (job.duration > 0) {
            known += lengthOf(job);
            ++knownCount;
        }
    }
    const double fallback = knownCount > 0 ? known / knownCount : 1.0;
    double total = 0;
    double done = 0;
    for (const JobShare &job : jobs) {
        const double weight = job.duration > 0 ? lengthOf(job) : fallback;
        total += weight;
        done += weight * std::clamp(job.done, 0.0, 1.0);
    }
    if (!(total > 0))
        return 0;
    return percentOf(done / total);
}

} // namespace tovana
