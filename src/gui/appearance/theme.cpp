#include "gui/appearance/theme.h"

#include "gui/appearance/stylesheets.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QSettings>
#include <QStyleHints>
#include <QWidget>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <windows.h>
#endif

static void initThemeResources()
{
    Q_INIT_RESOURCE(kovtheme);
}

namespace tovana {

namespace {

// Read afresh on every call: nothing caches the shared maker store.
QString makerSetting(const char *key, const QString &fallback = QString())
{
    return QSettings(QStringLiteral("Zendri"), QStringLiteral("Zendri"))
        .value(QLatin1String(key), fallback)
        .toString();
}

} // namespace

bool chooseDarkTheme(const QString &themeSetting, SystemScheme system)
{
    if (themeSetting == QLatin1String("dark"))
        return true;
    if (themeSetting == QLatin1String("light"))
        return false;
    return system == SystemScheme::Dark;
}

SystemScheme schemeFromPalette(const QPalette &palette)
{
    const int window = palette.color(QPalette::Window).lightness();
    const int text = palette.color(QPalette::WindowText).lightness();
    if (window == text)
        return SystemScheme::Unknown;
    return window < text ? SystemScheme::Dark : SystemScheme::Light;
}

SystemScheme systemColorScheme()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return SystemScheme::Dark;
    case Qt::ColorScheme::Light:
        return SystemScheme::Light;
    default:
        return SystemScheme::Unknown;
    }
#else
    return schemeFromPalette(QGuiApplication::palette());
#endif
}

bool isDarkTheme()
{
    return chooseDarkTheme(makerSetting("theme", QStringLiteral("auto")), systemColorScheme());
}

void applyTheme(QApplication &application)
{
    initThemeResources();
    application.setStyle(QStringLiteral("Fusion"));
    application.setStyleSheet(
        QString::fromLatin1(isDarkTheme() ? darkStyleSheet : lightStyleSheet));
    const QString family = makerSetting("fontFamily");
    if (family.isEmpty()) {
        QApplication::setFont(QFont());
    } else {
        QFont font(family);
        font.setPointSize(9);
        QApplication::setFont(font);
    }
}

void applyTitleBarTheme(QWidget *window)
{
    if (!window)
        return;
#ifdef Q_OS_WIN
    const BOOL dark = isDarkTheme() ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), 20, &dark, sizeof(dark));
#endif
}

} // namespace tovana
