/*
 * Turns conversion settings into a map of keys and values and back, and checks single values given
 * from outside. Both directions walk the settingFields table, whose rows read and write their own
 * setting, while a row's form decides which values pass the check. Typed text goes through
 * snapshotValueFromText, which picks a type and leaves the verdict to snapshotValueProblem.
 * applySnapshot does not run that check, so a caller that wants mistakes reported must ask for it
 * first.
 */
#include "core/settings/snapshot.h"

#include "core/settings/settingfields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <climits>

namespace tovana {

namespace {

using Kind = StoredForm;
using Field = SettingField;

QString rangeProblem(const Field &f)
{
    return QStringLiteral("%1부터 %2까지의 정수여야 합니다").arg(f.minimum).arg(f.maximum);
}

} // namespace

QVariantMap toSnapshot(const ConversionSettings &settings)
{
    QVariantMap snapshot;
    for (const Field &f : settingFields())
        snapshot.insert(QLatin1String(f.key), f.stored(settings));
    return snapshot;
}

ConversionSettings applySnapshot(ConversionSettings base, const QVariantMap &snapshot)
{
    // Walks the table and not the map, so settings are restored in table order whatever the order
    // of the keys. A key absent from the snapshot leaves the value in `base` as it was.
    for (const Field &f : settingFields()) {
        const auto it = snapshot.constFind(QLatin1String(f.key));
        if (it != snapshot.constEnd())
            f.restore(base, it.value());
    }
    return base;
}

QStringList snapshotKeys()
{
    return toSnapshot(ConversionSettings()).keys();
}

QString snapshotValueProblem(const QString &key, const QVariant &value)
{
    const Field *f = settingField(key);
    if (!f)
        return QStringLiteral("알 수 없는 설정입니다");
    // Accepts 20, 20.0 or "20" but not 20.5. Bool is refused by type because QVariant would turn
    // true into 1. The range test comes before the cast, since casting a double outside int's
    // range is undefined; written as a negation, it also catches NaN.
    const auto whole = [&value](int *n) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // A number past what an int holds is no whole number here (nor could it convert).
        if (!ok || value.typeId() == QMetaType::Bool || !(d >= INT_MIN && d <= INT_MAX))
            return false;
        *n = int(d);
        return d == double(*n);
    };
    int n = 0;
    switch (f->form) {
    case Kind::Item:
    case Kind::Range:
        if (!whole(&n) || n < f->minimum || n > f->maximum)
            return rangeProblem(*f);
        return {};
    case Kind::Number:
        // Blank text passes here, so a number field may be left empty.
        if (!value.toString().trimmed().isEmpty() && !whole(&n))
            return QStringLiteral("정수여야 합니다");
        return {};
    case Kind::Text:
        if (value.typeId() != QMetaType::QString && !whole(&n))
            return QStringLiteral("글자여야 합니다");
        return {};
    case Kind::Colour:
        if (!isColourText(value.toString()))
            return QStringLiteral("#RRGGBB 형식의 색이어야 합니다 (예: #FFFFFF)");
        return {};
    case Kind::Check:
    case Kind::Radio:
    case Kind::Derived: // stored by the window; the setting it follows decides
        if (value.typeId() != QMetaType::Bool)
            return QStringLiteral("true 또는 false여야 합니다");
        if (f->form == Kind::Radio && !value.toBool())
            return QStringLiteral("함께 고르는 항목 가운데 하나를 true로 고르세요");
        return {};
    }
    return {};
}

QVariant snapshotValueFromText(const QString &key, const QString &text, QString *problem)
{
    const Field *f = settingField(key);
    QVariant value;
    if (f && (f->form == Kind::Item || f->form == Kind::Range)) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        // Text that is no integer is kept as typed, so "abc" reaches the check below and gets the
        // range message.
        value = ok ? QVariant(n) : QVariant(text);
    } else if (f &&
               (f->form == Kind::Check || f->form == Kind::Radio || f->form == Kind::Derived)) {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            value = true;
        else if (t == QLatin1String("false") || t == QLatin1String("0"))
            value = false;
        else
            value = text;
    } else {
        value = text;
    }
    *problem = snapshotValueProblem(key, value);
    return problem->isEmpty() ? value : QVariant();
}

QString snapshotToJson(const QVariantMap &snapshot)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(snapshot)).toJson(QJsonDocument::Compact));
}

QVariantMap snapshotFromJson(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
}

bool settingsChangedSince(const QVariantMap &baseline, const QVariantMap &current)
{
    // An empty `current` counts as unchanged, even against a filled baseline.
    return !current.isEmpty() && current != baseline;
}

} // namespace tovana
