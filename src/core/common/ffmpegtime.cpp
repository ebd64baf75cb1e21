/*
 * Parses ffmpeg time texts into seconds and uses them to work out how long a trimmed part of a
 * file is. segmentDuration runs both trim texts through parseFfmpegTime and falls back to the
 * whole length when they give no usable range.
 */
#include "core/common/ffmpegtime.h"

#include <QRegularExpression>
#include <algorithm>

namespace tovana {

std::optional<double> parseFfmpegTime(const QString &text)
{
    static const QRegularExpression clock(
        QStringLiteral("^(-?)(?:(\\d+):)?(\\d{1,2}):(\\d{1,2})(?:\\.(\\d*))?$"));
    static const QRegularExpression seconds(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d*))?(s|ms|us)?$"));
    const QString trimmed = text.trimmed();
    // Digits after the point may be missing, as in "5.", which counts as no fraction.
    const auto fraction = [](const QString &digits) {
        return digits.isEmpty() ? 0.0 : (QStringLiteral("0.") + digits).toDouble();
    };
    if (const auto m = clock.match(trimmed); m.hasMatch()) {
        const int minutes = m.captured(3).toInt();
        const int secs = m.captured(4).toInt();
        // The pattern lets two digits up to 99 through; "1:02:03.5" gives 3723.5, while "90:00" is
        // refused.
        if (minutes > 59 || secs > 59)
            return std::nullopt;
        const double value =
            m.captured(2).toDouble() * 3600 + minutes * 60 + secs + fraction(m.captured(5));
        return m.captured(1).isEmpty() ? value : -value;
    }
    if (const auto m = seconds.match(trimmed); m.hasMatch()) {
        // The unit covers the fraction too: "1500.5ms" is 1.5005 seconds.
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
    // Keeps times inside the file: with 100 seconds, a start of 30 and an end of 200 leave 70.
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
    // An end at or before the start also gives the whole length, not zero or a negative one.
    return end > start ? end - start : fileDuration;
}

} // namespace tovana
