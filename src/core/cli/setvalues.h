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

// The item number `text` names for `key` (any case; the item's own label too). Where the list's
// items are numbers themselves ("threads", "fps", "abitrate" ...), a number is read as that value,
// never as an item number; elsewhere a number stays an item number. None when `text` names no item.
std::optional<int> setValueIndex(const QString &key, const QString &text);

// "h264, h265, vp9, av1, copy" for the help and errors; empty for a key that is no list.
QString setValueNamesText(const QString &key);

// Why a text names no item of `key`'s list: the names it takes (and the item numbers, where those
// count).
QString setValueProblem(const QString &key);

// The list keys with their names, one "KEY: names" line each, for the help.
QStringList setValueHelpLines();

} // namespace tovana
