#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The names `--set KEY=VALUE` takes for the items of a list setting ("vcodec=h265",
// "container=mkv", "threads=4"), beside the item's number.
namespace tovana {

// The names of each item of `key`'s list, the first of each the one shown; empty for a key that
// is no list.
QList<QStringList> setValueNames(const QString &key);

// The item number `text` names for `key` (any case; the item's own label too), else `text` read as
// the item number. A name comes first: where the items are numbers themselves ("threads=4"), a
// number that is one of them is that item, and only another number is an item number. None when
// `text` names no item.
std::optional<int> setValueIndex(const QString &key, const QString &text);

// "h264, h265, vp9, av1, copy" for the help and errors; empty for a key that is no list.
QString setValueNamesText(const QString &key);

// Why a text names no item of `key`'s list: the names and item numbers it takes.
QString setValueProblem(const QString &key);

// The list keys with their names, one "KEY: names" line each, for the help.
QStringList setValueHelpLines();

} // namespace tovana
