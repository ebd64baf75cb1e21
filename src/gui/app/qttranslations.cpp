#include "gui/app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tovana {

bool installQtTranslations(QCoreApplication &application)
{
    auto *translator = new QTranslator(&application);
    // The program speaks Korean whatever the user's locale, so Qt's texts follow it, not the
    // locale.
    if (!translator->load(QStringLiteral("qtbase_ko"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace tovana
