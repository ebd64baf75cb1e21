/*
 * Builds the bytes of a request and puts a reply together again from pieces of any size. A reader
 * gathers input until the header line is whole, learns from it how long the two bodies are, and
 * completes when exactly that many bytes have followed. The caller then has to take the reply
 * before feeding more; a broken reader stays broken.
 */
#include "core/media/probeframing.h"

#include <QFile>
#include <QList>

namespace tovana {

namespace {

// A decimal count of at most `max`; -1 otherwise (no sign, no spaces, no leading zeros).
qsizetype countOf(const QByteArray &field, qsizetype max)
{
    // Ten digits reach at most 9999999999, which fits the qint64 below, so the sum cannot overflow
    // before it is compared with the limit.
    if (field.isEmpty() || field.size() > 10 || (field.size() > 1 && field.startsWith('0')))
        return -1;
    qint64 value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value <= max ? qsizetype(value) : -1;
}

} // namespace

QByteArray probeRequest(const QString &path)
{
#ifdef Q_OS_WIN
    const QByteArray name = path.toUtf8(); // ffmpeg takes UTF-8 names there
#else
    const QByteArray name = QFile::encodeName(path);
#endif
    if (name.isEmpty() || name.contains('\0'))
        return {};
    return name + '\0';
}

ProbeReplyReader::State ProbeReplyReader::fail()
{
    buffer.clear();
    reply = {};
    return current = State::Broken;
}

ProbeReplyReader::State ProbeReplyReader::feed(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return current;
    if (current != State::Waiting)
        return fail();
    buffer += bytes;
    if (!haveHeader) {
        const qsizetype end = buffer.indexOf('\n');
        if (end < 0)
            return buffer.size() > maxHeaderBytes ? fail() : current;
        if (end > maxHeaderBytes)
            return fail();
        const QList<QByteArray> fields = buffer.left(end).split(' ');
        if (fields.size() != 3)
            return fail();
        const qsizetype status = countOf(fields.at(0), 255);
        jsonBytes = countOf(fields.at(1), maxJsonBytes);
        logBytes = countOf(fields.at(2), maxLogBytes);
        if (status < 0 || jsonBytes < 0 || logBytes < 0)
            return fail();
        reply.status = int(status);
        buffer.remove(0, end + 1);
        haveHeader = true;
    }
    // After a header "0 5 3" 8 bytes are due: 7 keep the reader waiting, 9 break it, and 8 split
    // into 5 of json and 3 of log.
    if (buffer.size() > jsonBytes + logBytes)
        return fail();
    if (buffer.size() < jsonBytes + logBytes)
        return current;
    reply.json = buffer.left(jsonBytes);
    reply.log = buffer.mid(jsonBytes);
    buffer.clear();
    return current = State::Complete;
}

std::optional<ProbeReply> ProbeReplyReader::take()
{
    if (current != State::Complete)
        return std::nullopt;
    // feed emptied the buffer on completion, and the next header overwrites both byte counts, so
    // they need no reset here.
    current = State::Waiting;
    haveHeader = false;
    return std::exchange(reply, {});
}

} // namespace tovana
