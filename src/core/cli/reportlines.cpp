/*
 * Builds the Korean text for batch events, one function per kind of line, for plain output as well
 * as for the live display on a terminal. Names and paths go through oneLine, directly or by way of
 * native, so a line break in a file name cannot split an event. The plain progress line and the
 * live line share speedAndEta, and a failed file's line takes its tail from logExcerpt. fitToWidth
 * and displayWidth both count with charWidth, so a text that was cut also measures as fitting.
 * Nothing here keeps state or writes anything; the caller gets a string.
 */
#include "core/cli/reportlines.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

namespace tovana {

namespace {

constexpr int failureLogLines = 5;

QString native(const QString &path)
{
    return oneLine(QDir::toNativeSeparators(path));
}

// The enum's value is the index into fileResultTexts, so the rows of that table must stay in the
// order of FileResult.
QString resultLabel(FileResult result)
{
    return QString::fromUtf8(fileResultTexts[int(result)].label);
}

// The result brings its own leading separator, so callers put it straight after what precedes it,
// and it is empty when neither part is known. Speed "2x" with eta "00:10" gives " · 2x · 남은 시간
// 00:10".
QString speedAndEta(const QString &speed, const QString &eta)
{
    QStringList parts;
    if (!speed.isEmpty())
        parts << speed;
    if (!eta.isEmpty())
        parts << QStringLiteral("남은 시간 %1").arg(eta);
    return parts.isEmpty() ? QString() : QStringLiteral(" · ") + parts.join(QStringLiteral(" · "));
}

// Counting medial and final jamo as 0 makes a decomposed syllable as wide as the composed one:
// U+1112 U+1161 U+11AB is 2 + 0 + 0, the same 2 as U+D55C.
int charWidth(char32_t c)
{
    // Combining marks, Hangul medial and final jamo, zero-width characters.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1160 && c <= 0x11FF) ||
        (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF)
        return 0;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                      (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                      (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

} // namespace

QString oneLine(const QString &text)
{
    // The result is for display only. A name that really holds a backslash followed by n reads the
    // same, so the text cannot be turned back into a path.
    QString out = text;
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return out;
}

QString queuedLine(const QueuedFile &file)
{
    // Both paths go into one arg call, which fills the places in a single pass; with chained calls
    // a "%2" inside the input's name would be taken for a place to fill.
    QString text = QStringLiteral("[대기] %1 → %2").arg(native(file.input), native(file.output));
    if (file.replace)
        text += QStringLiteral(" (있는 파일을 덮어씀)");
    if (!file.note.isEmpty())
        text += QStringLiteral(" (%1)").arg(oneLine(file.note));
    return text;
}

QString probedLine(const QString &name, const MediaProbeResult &result)
{
    if (!result.ok)
        return QStringLiteral("[정보] %1: %2").arg(oneLine(name), oneLine(result.error));
    return QStringLiteral("[정보] %1: %2 · %3 · %4")
        .arg(oneLine(name), mediaCodecText(result.info), mediaResolutionText(result.info),
             mediaLengthText(result.info));
}

QString startedLine(const QString &name, int index, int total)
{
    return QStringLiteral("[시작] %1 (%2/%3)")
        .arg(oneLine(name), QString::number(index), QString::number(total));
}

QString progressLine(const QString &name, int percent, const QString &speed, const QString &eta)
{
    // In "%2%%3" the middle percent sign has no digit after it, so it stays as text: 40 with no
    // speed or eta ends the line in "40%".
    return QStringLiteral("[진행] %1 %2%%3")
        .arg(oneLine(name), QString::number(percent), speedAndEta(speed, eta));
}

QString stalledLine(const QString &name, int seconds)
{
    return QStringLiteral("[응답 없음] %1: %2초 동안 진행이 없습니다")
        .arg(oneLine(name), QString::number(seconds));
}

QString resumedLine(const QString &name)
{
    return QStringLiteral("[재개] %1: 다시 진행합니다").arg(oneLine(name));
}

QString checkingLine(const QString &name)
{
    return QStringLiteral("[검사 중] %1").arg(oneLine(name));
}

// Converted, Skipped and Canceled return inside the switch; only Failed leaves it, to have its log
// lines added below.
QString finishedLine(const QString &name, FileResult result, const QString &output,
                     const QString &log)
{
    const QString head = QStringLiteral("[%1] %2").arg(resultLabel(result), oneLine(name));
    switch (result) {
    case FileResult::Converted:
        return QStringLiteral("%1 → %2").arg(head, native(output));
    case FileResult::Skipped:
        if (!log.isEmpty()) // skipped for what it is, not for its output
            return QStringLiteral("%1: %2").arg(head, log);
        return QStringLiteral("%1: 출력 파일이 이미 있습니다: %2").arg(head, native(output));
    case FileResult::Canceled:
        return head;
    case FileResult::Failed:
        break;
    }
    QString text = head;
    // An empty log yields no excerpt, so the head stands alone; watchFileLine relies on this to
    // keep a failure on one line.
    for (const QString &line : logExcerpt(log, failureLogLines))
        text += QStringLiteral("\n    ") + line;
    return text;
}

QString summaryLine(const BatchCounts &counts, double seconds)
{
    QString text = QStringLiteral("[요약] 전체 %1 · 완료 %2 · 실패 %3 · 건너뜀 %4")
                       .arg(counts.total)
                       .arg(counts.converted)
                       .arg(counts.failed)
                       .arg(counts.skipped);
    // The canceled count appears only for an interrupted batch. The time that follows has one
    // decimal, so 12.34 seconds reads "12.3초".
    if (counts.interrupted)
        text += QStringLiteral(" · 중단 %1 (중단됨)").arg(counts.canceled);
    return text + QStringLiteral(" · %1초").arg(seconds, 0, 'f', 1);
}

QString liveLine(const QString &name, int percent, const QString &speed, const QString &eta)
{
    // Padding the number to three places ("  7%", " 42%", "100%") keeps the name in the same
    // column while the percentage grows.
    return QStringLiteral("%1% %2%3")
        .arg(QString::number(percent).rightJustified(3), oneLine(name), speedAndEta(speed, eta));
}

QString liveCheckingLine(const QString &name)
{
    return QStringLiteral("100% %1 · 검사 중").arg(oneLine(name));
}

// Integer division gives the tenth each value lies in. From 9 to 10 is 1 > 0 and reports, from 10
// to 19 is 1 > 1 and does not, and a jump from 19 to 45 reports once.
bool passesProgressStep(int lastReported, int percent)
{
    return percent / progressStep > lastReported / progressStep;
}

QStringList logExcerpt(const QString &log, int lines)
{
    QStringList kept;
    const QStringList all = log.split(QLatin1Char('\n'));
    // Walking from the end stops as soon as enough lines are found, and prepending restores their
    // order. Blank lines are not counted, so "a\n\nb\n" with a limit of 2 gives a and b.
    for (auto it = all.crbegin(); it != all.crend() && kept.size() < lines; ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            kept.prepend(line);
    }
    return kept;
}

int displayWidth(const QString &text)
{
    int width = 0;
    // Going through UCS-4 counts a character outside the basic plane once, not as two surrogates:
    // U+1F600 is 2 columns.
    for (const char32_t c : text.toUcs4())
        width += charWidth(c);
    return width;
}

// Stops before the first character that would pass the room left beside the ellipsis. "가나다" takes
// 6 columns; at 5 the room is 4 and the result is "가나…", while at 4 the room is 3 and "가…" takes
// only 3, since a wide character is not split. With no columns at all the result is empty.
QString fitToWidth(const QString &text, int columns)
{
    if (displayWidth(text) <= columns)
        return text;
    QString out;
    int width = 0;
    const int room = std::max(columns - 1, 0); // one column for the ellipsis
    for (const char32_t c : text.toUcs4()) {
        const int w = charWidth(c);
        if (width + w > room)
            break;
        width += w;
        out += QString::fromUcs4(&c, 1);
    }
    return columns > 0 ? out + QChar(0x2026) : out;
}

} // namespace tovana
