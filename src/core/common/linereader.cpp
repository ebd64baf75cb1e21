/*
 * Cuts incoming chunks at each newline and carries an unfinished line over to the next feed()
 * call.
 */
#include "core/common/linereader.h"

#include <algorithm>

namespace tovana {

QList<QByteArray> LineReader::feed(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    qsizetype begin = 0;
    while (begin < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', begin);
        const qsizetype stop = end < 0 ? bytes.size() : end;
        // With a cap of 10 and 8 bytes held, room is 2; at the cap it is 0 and the rest is
        // skipped.
        const qsizetype room = std::max<qsizetype>(0, cap - current.size());
        current.append(bytes.sliced(begin, std::min(stop - begin, room)));
        if (end < 0)
            break;
        lines.append(current);
        current.clear();
        begin = end + 1;
    }
    return lines;
}

} // namespace tovana
