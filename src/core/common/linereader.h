#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace tovana {

// Splits a byte stream into lines as it arrives. Only the line being read is held, and at most
// `maxLineBytes` of it: the rest of a longer line is skipped up to its end. Each byte is looked
// at once, so a huge line without an end costs time in proportion to its length and no memory.
class LineReader {
public:
    explicit LineReader(qsizetype maxLineBytes) : cap(maxLineBytes) {}

    // The lines `bytes` completes, without their '\n' (a longer one cut to the cap).
    QList<QByteArray> feed(QByteArrayView bytes);
    // The start of the line not yet ended.
    const QByteArray &pending() const { return current; }

private:
    qsizetype cap;
    QByteArray current;
};

} // namespace tovana
