/*
 * Builds the font list from Qt's font database, moving the given family to the front without a
 * duplicate.
 */
#include "gui/settings/subtitlefonts.h"

#include <QFontDatabase>

namespace tovana {

QStringList koreanFontFamilies(const QString &first)
{
    QStringList families = QFontDatabase::families(QFontDatabase::Korean);
    families.removeDuplicates();
    families.removeAll(first);
    families.prepend(first);
    return families;
}

} // namespace tovana
