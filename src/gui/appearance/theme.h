#pragma once

#include <QObject>
#include <QString>

class QApplication;
class QPalette;
class QWidget;

namespace tovana {

// "dark" and "light" force a theme; anything else follows the system colour scheme.
enum class SystemScheme { Unknown, Light, Dark };
bool chooseDarkTheme(const QString &themeSetting, SystemScheme system);

// The system scheme as the platform reports it (Qt 6.4 has no colour scheme hint: there the
// application palette decides, dark when the window is darker than its text; the program's own
// palette is given to the widgets only, so that one stays the system's).
SystemScheme systemColorScheme();
SystemScheme schemeFromPalette(const QPalette &palette);

// The look chosen in "환경설정": "auto" (the system's), "light" or "dark"; applyTheme reads it.
QString themeSetting();
void setThemeSetting(const QString &setting);

// What the store and the system ask for now.
bool isDarkTheme();
// The look last applied, read where colours are chosen while painting.
bool darkLookApplied();

// Style, style sheet, the widgets' palette and the font for the look asked for now.
void applyTheme(QApplication &application);
void applyTitleBarTheme(QWidget *window);

// Applies the theme again whenever the system's colour scheme changes while the program runs
// (Qt 6.5: the style hints' signal; Qt 6.4: the application's palette and theme change events).
void followSystemScheme(QApplication &application);

// Tells widgets that draw with look-dependent colours (tinted icons, queue tones) to renew them.
class LookNotifier : public QObject {
    Q_OBJECT

public:
    static LookNotifier *instance();

signals:
    void lookChanged(bool dark);
};

} // namespace tovana
