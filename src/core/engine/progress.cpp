#include "core/engine/progress.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tovana {

QList<ProgressState> consumeProgressLines(QByteArray &buffer, ProgressState &state)
{
    QList<ProgressState> reports;
    qsizetype begin = 0;
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', begin)) {
        const QString line = QString::fromUtf8(buffer.constData() + begin, end - begin).trimmed();
        begin = end + 1;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("out_time")) {
            if (const auto position = parseOutTime(value))
                state.positionSec = *position;
        } else if (key == QLatin1String("speed")) {
            state.lastSpeed = value.trimmed();
        } else if (key == QLatin1String("progress")) {
            reports.append(state);
        }
    }
    buffer.remove(0, begin);
    return reports;
}

std::optional<double> parseOutTime(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    // A part that does not convert counts as 0, as toDouble gives.
    return parts[0].toDouble() * 3600 + parts[1].toDouble() * 60 + parts[2].toDouble();
}

int filePercent(double positionSec, double durationSec)
{
    if (!(durationSec > 0))
        return 0;
    const double pct = std::floor(positionSec / durationSec * 100 + 0.5);
    return int(std::clamp(pct, 0.0, 100.0));
}

QString remainingTimeText(double positionSec, double durationSec, const QString &speed)
{
    if (!(durationSec > 0) || !speed.endsWith(QLatin1Char('x')))
        return {};
    const double rate = speed.chopped(1).toDouble();
    if (!(rate > 0))
        return {};
    const double remaining = (durationSec - positionSec) / rate;
    if (!(remaining >= 0) || !std::isfinite(remaining))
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
    double known = 0;
    int knownCount = 0;
    for (const JobShare &job : jobs) {
        if (job.duration > 0) {
            known += job.duration;
            ++knownCount;
        }
    }
    const double fallback = knownCount > 0 ? known / knownCount : 1.0;
    double total = 0;
    double done = 0;
    for (const JobShare &job : jobs) {
        const double weight = job.duration > 0 ? job.duration : fallback;
        total += weight;
        done += weight * std::clamp(job.done, 0.0, 1.0);
    }
    if (!(total > 0))
        return 0;
    return int(std::clamp(std::floor(done / total * 100 + 0.5), 0.0, 100.0));
}

std::optional<double> parseFfmpegTime(const QString &text)
{
    static const QRegularExpression clock(
        QStringLiteral("^(-?)(?:(\\d+):)?(\\d{1,2}):(\\d{1,2})(?:\\.(\\d*))?$"));
    static const QRegularExpression seconds(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d*))?(s|ms|us)?$"));
    const QString trimmed = text.trimmed();
    const auto fraction = [](const QString &digits) {
        return digits.isEmpty() ? 0.0 : (QStringLiteral("0.") + digits).toDouble();
    };
    if (const auto m = clock.match(trimmed); m.hasMatch()) {
        const int minutes = m.captured(3).toInt();
        const int secs = m.captured(4).toInt();
        if (minutes > 59 || secs > 59)
            return std::nullopt;
        const double value =
            m.captured(2).toDouble() * 3600 + minutes * 60 + secs + fraction(m.captured(5));
        return m.captured(1).isEmpty() ? value : -value;
    }
    if (const auto m = seconds.match(trimmed); m.hasMatch()) {
        double value = m.captured(2).toDouble() + fraction(m.captured(3));
        if (m.captured(4) == QLatin1String("ms"))
            value /= 1000;
        else if (m.captured(4) == QLatin1String("us"))
            value /= 1000000;
        return m.captured(1).isEmpty() ? value : -value;
    }
    return std::nullopt;
}

double segmentDuration(double fileDuration, const QString &trimStart, const QString &trimEnd)
{
    if (!(fileDuration > 0))
        return fileDuration;
    const auto within = [fileDuration](double t) { return std::clamp(t, 0.0, fileDuration); };
    double start = 0;
    double end = fileDuration;
    if (!trimStart.trimmed().isEmpty()) {
        const auto t = parseFfmpegTime(trimStart);
        if (!t)
            return fileDuration;
        start = within(*t);
    }
    if (!trimEnd.trimmed().isEmpty()) {
        const auto t = parseFfmpegTime(trimEnd);
        if (!t)
            return fileDuration;
        end = within(*t);
    }
    return end > start ? end - start : fileDuration;
}

} // namespace tovana
