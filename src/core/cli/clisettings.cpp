/*
 * Builds the conversion settings in layers: a preset, then a settings file, then each --set, every
 * one applied on top of the result so far. A built-in preset is looked up before userPreset is
 * asked. The first problem ends resolveSettings with a message, and the settings returned with it
 * may hold the earlier layers only, so callers must check error before using them.
 */
#include "core/cli/clisettings.h"

#include "core/cli/setvalues.h"
#include "core/settings/builtinpresets.h"
#include "core/settings/snapshot.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tovana {

namespace {

QString knownKeysText()
{
    return QStringLiteral("쓸 수 있는 설정: %1").arg(snapshotKeys().join(QStringLiteral(", ")));
}

// Pairs the two tables by index; their lengths are checked at compile time but their order is not,
// so a new preset must take the same position in both.
QString presetNamesText()
{
    QStringList names;
    for (int i = 0; i < choiceCount(presetChoices); ++i)
        names << QStringLiteral("%1 (%2)").arg(QLatin1String(presetAliases[i]),
                                               QString::fromUtf8(presetChoices[i].label));
    return QStringLiteral("기본 프리셋: %1").arg(names.join(QStringLiteral(", ")));
}

// A snapshot written by the window holds every radio button, the unchecked ones as false; false
// is a plain "off" for a check box or radio button, so it is no problem in a file.
QString fileValueProblem(const QString &key, const QVariant &value)
{
    // A false passes only where true would be valid for the same key; under any other key it still
    // goes through the normal check.
    const bool storedFalse = value.typeId() == QMetaType::Bool && !value.toBool() &&
                             snapshotValueProblem(key, true).isEmpty();
    return storedFalse ? QString() : snapshotValueProblem(key, value);
}

} // namespace

std::optional<Preset> builtInPresetNamed(const QString &name)
{
    // Blanks around the name are dropped, and only the short name ignores case: " HQ " matches
    // index 0, while a label must match exactly. The index is cast to Preset, so the enum must
    // follow the table's order.
    const QString wanted = name.trimmed();
    for (int i = 0; i < choiceCount(presetChoices); ++i) {
        if (wanted == QString::fromUtf8(presetChoices[i].label) ||
            wanted.compare(QLatin1String(presetAliases[i]), Qt::CaseInsensitive) == 0)
            return Preset(i);
    }
    return std::nullopt;
}

ResolvedSettings resolveSettings(const SettingsSources &sources, const UserPresetLookup &userPreset)
{
    ResolvedSettings r;
    ConversionSettings &s = r.settings;
    if (!sources.preset.isEmpty()) {
        if (const std::optional<Preset> preset = builtInPresetNamed(sources.preset)) {
            // As picking the item in the panel does.
            s.preset = *preset;
            s = withBuiltInPreset(s, *preset);
        } else if (const QString text = userPreset(sources.preset); !text.isEmpty()) {
            // Unlike the settings file below, a user preset is applied without checking its keys
            // and values. An empty text counts as an unknown preset.
            s = applySnapshot(s, snapshotFromJson(text));
        } else {
            r.error = QStringLiteral("프리셋 '%1'이(가) 없습니다.\n%2")
                          .arg(sources.preset, presetNamesText());
            return r;
        }
    }
    if (sources.fileText) {
        // An empty file has a text too, so it fails here as not being an object; only an unset
        // fileText skips this layer.
        const QJsonDocument document = QJsonDocument::fromJson(sources.fileText->toUtf8());
        if (!document.isObject()) {
            r.error = QStringLiteral("설정 파일이 JSON 객체가 아닙니다: %1").arg(sources.fileName);
            return r;
        }
        const QVariantMap snapshot = document.object().toVariantMap();
        // Every key is checked before the first is applied. The map is sorted by key, so the
        // problem reported is the first by key, not by place in the file.
        for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
            if (const QString problem = fileValueProblem(it.key(), it.value());
                !problem.isEmpty()) {
                r.error = QStringLiteral("설정 파일 %1의 %2: %3")
                              .arg(sources.fileName, it.key(), problem);
                if (!snapshotKeys().contains(it.key()))
                    r.error += QLatin1Char('\n') + knownKeysText();
                return r;
            }
        }
        s = applySnapshot(s, snapshot);
    }
    for (const auto &[key, text] : sources.sets) {
        QString problem;
        QVariant value;
        // A key with named values has its text turned into the index of the name; an empty names
        // text means the value is parsed directly.
        if (const QString names = setValueNamesText(key); names.isEmpty()) {
            value = snapshotValueFromText(key, text, &problem);
        } else if (const std::optional<int> index = setValueIndex(key, text)) {
            value = *index;
        } else {
            problem = setValueProblem(key);
        }
        if (!problem.isEmpty()) {
            r.error = QStringLiteral("--set %1=%2: %3").arg(key, text, problem);
            if (!snapshotKeys().contains(key))
                r.error += QLatin1Char('\n') + knownKeysText();
            return r;
        }
        // Applied at once, so if a key is given twice the later value goes on last.
        s = applySnapshot(s, {{key, value}});
    }
    return r;
}

} // namespace tovana
