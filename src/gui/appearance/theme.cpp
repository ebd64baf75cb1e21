/*
 * Decides between the light and the dark look and puts the result on the whole application. The
 * stored setting is weighed against the system's scheme, and applyTheme then sets style, widget
 * palette, sheet and font, and finally the title bars. The look last applied is kept in file-level
 * state, which painting code reads through darkLookApplied and the system watcher compares with
 * what is wanted now. Widgets that tint their own drawings hear of a change from LookNotifier.
 */
#include "gui/appearance/theme.h"

#include "gui/appearance/lookstyle.h"
#include "gui/appearance/stylesheets.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <windows.h>
#endif

// Stays outside the namespace because Q_INIT_RESOURCE declares a function of the global namespace
// and would not link from within tovana.
static void initThemeResources()
{
    Q_INIT_RESOURCE(kovtheme);
}

namespace tovana {

namespace {

bool appliedDark = false;
bool applied = false;
bool lookStyleSet = false;

// Read afresh on every call: nothing caches the shared maker store.
QString makerSetting(const char *key, const QString &fallback = QString())
{
    return QSettings(QStringLiteral("Zendri"), QStringLiteral("Zendri"))
        .value(QLatin1String(key), fallback)
        .toString();
}

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
// Qt 6.4 tells of a new system palette through these events; the check runs once they are all
// delivered, and applies the theme again only when the look changes.
class SchemeWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool changed = (event->type() == QEvent::ApplicationPaletteChange &&
                              watched == QCoreApplication::instance()) ||
                             (event->type() == QEvent::ThemeChange && watched->isWindowType());
        // One system change can send many such events; pending folds them into a single check.
        if (changed && !pending) {
            pending = true;
            QTimer::singleShot(0, this, [this] {
                // Cleared before applyTheme runs, so that events arriving from then on can ask for
                // another check.
                pending = false;
                // A new system theme may also have replaced the widgets' palette.
                if (isDarkTheme() != appliedDark ||
                    QApplication::palette("QWidget") != lookPalette(appliedDark))
                    applyTheme(*qApp);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool pending = false;
};
#endif

} // namespace

bool chooseDarkTheme(const QString &themeSetting, SystemScheme system)
{
    if (themeSetting == QLatin1String("dark"))
        return true;
    if (themeSetting == QLatin1String("light"))
        return false;
    // Unknown counts as light: "auto" on a system that reports no scheme gives false.
    return system == SystemScheme::Dark;
}

SystemScheme schemeFromPalette(const QPalette &palette)
{
    // Compares the two lightness values: window 30 with text 220 is Dark, the reverse is Light,
    // and equal values tell nothing.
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

QString themeSetting()
{
    return makerSetting("theme", QStringLiteral("auto"));
}

void setThemeSetting(const QString &setting)
{
    QSettings(QStringLiteral("Zendri"), QStringLiteral("Zendri"))
        .setValue(QStringLiteral("theme"), setting);
}

bool isDarkTheme()
{
    return chooseDarkTheme(makerSetting("theme", QStringLiteral("auto")), systemColorScheme());
}

bool darkLookApplied()
{
    return appliedDark;
}

void applyTheme(QApplication &application)
{
    initThemeResources();
    const bool dark = isDarkTheme();
    // The first call counts as a change even in the light look, where appliedDark already has the
    // right value.
    const bool lookChanged = !applied || dark != appliedDark;
    // Set ahead of the steps below, because applyTitleBarTheme and the slots of lookChanged may
    // read it.
    appliedDark = dark;
    applied = true;
    // Once: a new style would polish every widget again.
    if (!lookStyleSet) {
        // The application takes ownership of the style.
        application.setStyle(new LookStyle);
        lookStyleSet = true;
    }
    // Every widget gets the look's palette (what the sheets leave to it: scroll bars, tab panes,
    // Qt's own dialogs); the application palette stays the system's, which Qt 6.4 reads the
    // system's scheme from.
    QApplication::setPalette(lookPalette(dark), "QWidget");
    const QString sheet = lookStyleSheet(dark);
    // Setting a sheet restyles every widget, so a call that only brings a new font skips it.
    if (application.styleSheet() != sheet)
        application.setStyleSheet(sheet);
    const QString family = makerSetting("fontFamily");
    if (family.isEmpty()) {
        QApplication::setFont(QFont());
    } else {
        QFont font(family);
        font.setPointSize(9);
        QApplication::setFont(font);
    }
    if (lookChanged) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                applyTitleBarTheme(window);
        }
        // Sent last, when palette, sheet and font are already those of the new look.
        emit LookNotifier::instance()->lookChanged(dark);
    }
}

void applyTitleBarTheme(QWidget *window)
{
    if (!window)
        return;
#ifdef Q_OS_WIN
    const BOOL dark = darkLookApplied() ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), 20, &dark, sizeof(dark));
#endif
}

void followSystemScheme(QApplication &application)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QObject::connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, &application,
                     [&application] {
                         // With "light" or "dark" stored, a system change leaves the answer as it
                         // was and nothing is applied.
                         if (isDarkTheme() != darkLookApplied())
                             applyTheme(application);
                     });
#else
    // Owned by the application; installed on it, the filter sees the events of its objects, so it
    // only looks and passes them on.
    application.installEventFilter(new SchemeWatch(&application));
#endif
}

LookNotifier *LookNotifier::instance()
{
    static LookNotifier notifier;
    return &notifier;
}

} // namespace tovana
