#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tovana::test {

// The item texts of every choice list, in order, as the user must see them: a stored snapshot
// holds item numbers, so an item moved or dropped would change what saved settings mean.
struct ChoiceTexts {
    const char *key;
    QStringList labels;
};
QList<ChoiceTexts> expectedChoiceTexts();

} // namespace tovana::test
