#include "core/subtitles/subtitlestyle.h"

#include <QRegularExpression>
#include <cmath>

namespace tovana {

namespace {

constexpr double referenceWidth = 1920;
constexpr double referenceHeight = 1080;
constexpr double textScriptHeight = 288; // what ffmpeg gives SRT and the like

// A font name goes into the style as it is; characters the style or the filter graph reads as
// syntax are no part of a real family name.
QString plainFontName(QString name)
{
    static const QRegularExpression syntax(QStringLiteral("[,:=\\\\'\\[\\];]"));
    return name.remove(syntax).trimmed();
}

QString decimal(double value)
{
    QString text = QString::number(value, 'f', 2);
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

} // namespace

int ssaAlignment(int n)
{
    const int q = (n - 1) / 3;
    const int r = (n - 1) % 3;
    if (q == 0)
        return r + 1;
    if (q == 2)
        return r + 5;
    return r + 9;
}

QString assColour(const QString &rgb)
{
    if (!isColourText(rgb))
        return QStringLiteral("&H00FFFFFF&");
    const QString hex = rgb.mid(1).toUpper();
    return QStringLiteral("&H00%1%2%3&").arg(hex.mid(4, 2), hex.mid(2, 2), hex.mid(0, 2));
}

QString subtitleStyle(const ConversionSettings &s, const std::optional<ScriptResolution> &ass)
{
    const ScriptResolution script = ass.value_or(ScriptResolution());
    const double perReferenceX = script.x / referenceWidth;
    const double perReferenceY = script.y / referenceHeight;
    // ASS text is drawn in its own script units: the same font size needs scaling to look as
    // it does on SRT text, and its outline is made to scale with the picture as SRT's does.
    const double sizeScale = ass ? script.y / textScriptHeight : 1.0;
    const double size = choiceLabel(subtitleSizeChoices, s.subSize).toDouble() * sizeScale;
    const double outline = (s.subOutline ? 2.0 : 0.0) * sizeScale;
    QString style =
        QStringLiteral("force_style=FontName=%1\\,FontSize=%2\\,PrimaryColour=%3\\,"
                       "OutlineColour=&H00000000&\\,BorderStyle=1\\,Outline=%4\\,Shadow=0\\,"
                       "Alignment=%5\\,MarginV=%6\\,MarginL=%7\\,MarginR=%8")
            .arg(plainFontName(subtitleFontName(s)), decimal(size), assColour(s.subColor),
                 decimal(outline), QString::number(ssaAlignment(s.subAlign)),
                 QString::number(std::lround(s.subMarginV * perReferenceY)),
                 QString::number(std::lround(s.subMarginL * perReferenceX)),
                 QString::number(std::lround(s.subMarginR * perReferenceX)));
    if (ass)
        style += QStringLiteral("\\,ScaledBorderAndShadow=yes");
    return style;
}

ScriptResolution parseScriptResolution(const QString &header)
{
    static const QRegularExpression line(QStringLiteral("^\\s*PlayRes([XY])\\s*:\\s*(\\d+)"),
                                         QRegularExpression::MultilineOption |
                                             QRegularExpression::CaseInsensitiveOption);
    int x = 0, y = 0;
    for (auto it = line.globalMatch(header); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        (m.captured(1).toUpper() == QLatin1String("X") ? x : y) = m.captured(2).toInt();
    }
    if (x <= 0 && y <= 0)
        return {};
    if (x <= 0)
        x = y == 1024 ? 1280 : y * 4 / 3;
    if (y <= 0)
        y = x == 1280 ? 1024 : x * 3 / 4;
    return {x, y};
}

} // namespace tovana
