/*
 * Derives the other value from what the field stores for default-constructed settings, with one
 * rule for each stored form, so the result follows the defaults when they change.
 */
#include "support/core/othervalues.h"

namespace tovana::test {

QVariant otherStoredValue(const SettingField &field)
{
    const QVariant stored = field.stored(ConversionSettings());
    switch (field.form) {
    case StoredForm::Item:
        // Steps to the next item and wraps from the last to the first: with maximum 3, item 1
        // gives 2 and item 3 gives 0.
        return (stored.toInt() + 1) % (field.maximum + 1);
    case StoredForm::Text:
        return stored.toString() + QStringLiteral("12");
    case StoredForm::Number:
        return QString::number(stored.toString().toInt() + 7);
    case StoredForm::Check:
        return !stored.toBool();
    case StoredForm::Radio:
        return stored.toBool() ? QVariant() : QVariant(true);
    case StoredForm::Range:
        return stored.toInt() == field.minimum ? field.maximum : field.minimum;
    case StoredForm::Colour:
        return stored.toString() == QLatin1String("#123456") ? QStringLiteral("#654321")
                                                             : QStringLiteral("#123456");
    case StoredForm::Derived:
        return {};
    }
    return {};
}

} // namespace tovana::test
