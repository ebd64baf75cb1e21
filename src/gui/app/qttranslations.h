#pragma once

class QCoreApplication;

namespace tovana {

// Makes Qt's own texts (file dialogs, the buttons of message boxes) Korean like the rest of the
// program, from Qt's translations when they are installed (Debian: qt6-translations-l10n).
// Returns whether they were found.
bool installQtTranslations(QCoreApplication &application);

} // namespace tovana
