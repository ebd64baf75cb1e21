#pragma once

#include <QString>

class QApplication;
class QPalette;
class QWidget;

namespace tovana {

// "dark" and "light" force a theme; anything else follows the system colour scheme.
enum class SystemScheme { Unknown, Light, Dark };
bool chooseDarkTheme(const QString &themeSetting, SystemScheme system);

// The system scheme as the platform reports it (Qt 6.4 has no colour scheme hint: there the
// default palette decides, dark when the window is darker than its text).
SystemScheme systemColorScheme();
SystemScheme schemeFromPalette(const QPalette &palette);

bool isDarkTheme();
void applyTheme(QApplication &application);
void applyTitleBarTheme(QWidget *window);

} // namespace tovana
