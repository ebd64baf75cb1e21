/*
 * Finds the first visible line of a subtitle file. firstCueLineOf reads and decodes the start of
 * the file, and firstCueLine evens out the line ends and picks a parser by file suffix. Each
 * parser isolates the text of one cue at a time and hands it to firstShownLine, which strips
 * markup; an empty answer sends the parser on to the next cue. Failure at any stage comes back as
 * an empty string, which previewLine replaces with the sample line.
 */
#include "core/subtitles/firstcue.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringList>

namespace tovana {

namespace {

// Bounds the memory and time spent on a large file; a cue that starts beyond this point is not
// found.
constexpr qint64 readLimit = 1024 * 1024;

// Markup of one cue's text gone, its lines split; the first that holds anything.
QString firstShownLine(QString text, const QRegularExpression &tags, const QString &lineBreak)
{
    // Breaks must become newlines before the tags go: SAMI's tag pattern also matches "<br>", and
    // removing it first would join two lines into one.
    if (!lineBreak.isEmpty())
        text.replace(QRegularExpression(lineBreak, QRegularExpression::CaseInsensitiveOption),
                     QStringLiteral("\n"));
    text.remove(tags);
    // A cue holding only "&nbsp;" becomes blank here and is passed over.
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "), Qt::CaseInsensitive);
    // Entities are decoded after the tags are removed, so an escaped "&lt;b&gt;" survives as the
    // visible text "<b>".
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // Has to come last: "&amp;lt;" should end as "&lt;", but decoding the ampersand first would
    // let the steps above turn it into "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString shown = line.simplified();
        if (!shown.isEmpty())
            return shown;
    }
    return {};
}

// SRT and WebVTT: the lines after a timing line, up to a blank one.
QString timedBlocks(const QStringList &lines)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>|\\{[^}]*\\}"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).contains(QLatin1String("-->")))
            continue;
        QStringList cue;
        for (qsizetype j = i + 1; j < lines.size() && !lines.at(j).trimmed().isEmpty(); ++j)
            cue << lines.at(j);
        if (const QString line = firstShownLine(cue.join(QLatin1Char('\n')), tags, {});
            !line.isEmpty())
            return line;
    }
    return {};
}

// ASS and SSA: the text field of each "Dialogue:" line, after its nine other fields.
QString dialogues(const QStringList &lines)
{
    static const QRegularExpression tags(QStringLiteral("\\{[^}]*\\}"));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("Dialogue:"), Qt::CaseInsensitive))
            continue;
        qsizetype at = 0;
        // Stops at the ninth comma, so commas in the spoken text survive: "Dialogue:
        // 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi, you" gives "Hi, you". The first search
        // starts at 0, later ones just past the comma found before. A line with fewer commas
        // leaves `at` at -1 and is skipped.
        for (int field = 0; field < 9 && at >= 0; ++field)
            at = line.indexOf(QLatin1Char(','), at + (field ? 1 : 0));
        if (at < 0)
            continue;
        QString text = line.mid(at + 1);
        text.replace(QStringLiteral("\\h"), QStringLiteral(" "));
        if (const QString shown = firstShownLine(text, tags, QStringLiteral("\\\\n"));
            !shown.isEmpty())
            return shown;
    }
    return {};
}

// SAMI: each <SYNC> block's text, paragraphs and breaks as lines.
QString samiBlocks(const QString &text)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression sync(QStringLiteral("<sync[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList blocks = text.split(sync);
    // Block 0 is whatever precedes the first <SYNC>, such as the header and styles, so it is never
    // shown.
    for (qsizetype i = 1; i < blocks.size(); ++i) {
        if (const QString line = firstShownLine(blocks.at(i), tags, QStringLiteral("<br\\s*/?>"));
            !line.isEmpty())
            return line;
    }
    return {};
}

// MicroDVD: "{start}{end}text|second line".
QString frameLines(const QStringList &lines)
{
    static const QRegularExpression frames(QStringLiteral("^\\{\\d*\\}\\{\\d*\\}"));
    static const QRegularExpression tags(QStringLiteral("\\{[^}]*\\}"));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        const QRegularExpressionMatch m = frames.match(line);
        if (!m.hasMatch())
            continue;
        // For "{10}{50}{y:i}Hello|there" this drops the 8 characters of the frame pair; the tag
        // pattern then removes "{y:i}", leaving "Hello".
        QString text = line.mid(m.capturedLength());
        text.replace(QLatin1Char('|'), QLatin1Char('\n'));
        if (const QString shown = firstShownLine(text, tags, {}); !shown.isEmpty())
            return shown;
    }
    return {};
}

} // namespace

QString firstCueLine(const QString &text, const QString &suffix)
{
    const QString kind = suffix.toLower();
    QString plain = text;
    // Pairs go first. Replacing the lone "\r" first would turn each "\r\n" into two newlines, and
    // the blank line this adds would end every SRT cue before its text.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = plain.split(QLatin1Char('\n'));
    if (kind == QLatin1String("srt") || kind == QLatin1String("vtt"))
        return timedBlocks(lines);
    if (kind == QLatin1String("ass") || kind == QLatin1String("ssa"))
        return dialogues(lines);
    if (kind == QLatin1String("smi"))
        return samiBlocks(plain);
    if (kind == QLatin1String("sub"))
        return frameLines(lines);
    return {};
}

QString firstCueLineOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(readLimit);
    // Without a recognised byte order mark this holds no value and UTF-8 is assumed. Bytes invalid
    // in the chosen encoding then give an empty result instead of garbled text.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decode(encoding.value_or(QStringConverter::Utf8));
    const QString text = decode(bytes);
    if (decode.hasError())
        return {};
    return firstCueLine(text, QFileInfo(path).suffix());
}

QString previewLine(const QString &subtitleFile)
{
    const QString own = subtitleFile.isEmpty() ? QString() : firstCueLineOf(subtitleFile);
    return own.isEmpty() ? sampleSubtitleLine : own;
}

} // namespace tovana
