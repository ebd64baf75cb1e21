/*
 * Turns stored choices and typed text into values the rest of the program can use: counts, even
 * sizes and a font name. The functions keep no state, and resizesPicture asks requestedSize, so
 * the two agree on when a size is set. An item outside its choice table gives a default rather
 * than an error.
 */
#include "core/settings/conversionsettings.h"

#include <algorithm>

namespace tovana {

namespace {

// Clearing the lowest bit rounds down, so "721" gives 720. Empty or unreadable text, 1 and
// negative numbers give 0, meaning the side is not set.
int evenSide(const QString &text)
{
    const int n = text.trimmed().toInt();
    return n >= 2 ? n & ~1 : 0;
}

} // namespace

int concurrentFiles(const ConversionSettings &settings)
{
    const ConcurrencyChoice *choice = choiceAt(concurrencyChoices, settings.concurrent);
    return choice && choice->files > 0 ? choice->files : 1;
}

RequestedSize requestedSize(const ConversionSettings &settings)
{
    if (settings.resolution == Resolution::Custom)
        return {evenSide(settings.resW), evenSide(settings.resH)};
    if (const ResolutionChoice *size = choiceAt(resolutionChoices, settings.resolution))
        return {size->width & ~1, size->height & ~1};
    return {};
}

bool resizesPicture(const ConversionSettings &settings)
{
    return requestedSize(settings).isSet();
}

bool isColourText(const QString &text)
{
    // The length test comes first because front() must not be called on an empty string.
    if (text.size() != 7 || text.front() != QLatin1Char('#'))
        return false;
    return std::all_of(text.begin() + 1, text.end(), [](QChar c) {
        // A character outside Latin-1 becomes 0 here and so fails the ranges.
        const char a = c.toLatin1();
        return (a >= '0' && a <= '9') || (a >= 'a' && a <= 'f') || (a >= 'A' && a <= 'F');
    });
}

QString subtitleFontName(const ConversionSettings &settings)
{
    if (!settings.subFontFamily.trimmed().isEmpty())
        return settings.subFontFamily.trimmed();
    // The first item was the Windows default all along; elsewhere it stands for the Korean font
    // that is installed there.
    if (settings.subFont == SubtitleFont::MalgunGothic)
        return QString::fromUtf8(defaultSubtitleFont);
    const QString name = choiceLabel(subtitleFontChoices, settings.subFont);
    return name.isEmpty() ? QString::fromUtf8(defaultSubtitleFont) : name;
}

} // namespace tovana
