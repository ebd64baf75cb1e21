/*
 * Cuts an offered name down to its last path component, then keeps it as it is, replaces it with a
 * fixed name or rejects it with an empty text.
 */
#include "core/update/installername.h"

#include <QRegularExpression>

#include <algorithm>

namespace tovana {

namespace {

bool isPlainNameCharacter(QChar c)
{
    const QChar::Category category = c.category();
    if (category == QChar::Other_Control || category == QChar::Other_Format)
        return false;
    return !QStringView(u"<>:\"|?*").contains(c);
}

bool namesWindowsDevice(const QString &name)
{
    // Anchored at both ends: "con" and "CON.tar.gz" match, "console.exe" does not.
    static const QRegularExpression device(
        QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

} // namespace

QString installerFileName(const QString &offered)
{
    QString name = offered;
    // Backslashes become slashes first, so one split handles both: "a\b/c.exe" gives "c.exe".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    while (name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("Zendri-update.exe");
    if (name.size() > maxInstallerNameLength || namesWindowsDevice(name) ||
        !std::all_of(name.cbegin(), name.cend(), isPlainNameCharacter))
        return QString();
    return name;
}

} // namespace tovana
