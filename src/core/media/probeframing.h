#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// How the core and tovana-probe talk: a request is a file's path ended by a NUL byte (a path
// holds any other byte); a reply is a line "<status> <json bytes> <log bytes>" and then those
// bytes. Status is the exit code ffprobe would have given for the file.
namespace tovana {

struct ProbeReply {
    int status = 0;
    QByteArray json; // what "ffprobe -show_format -show_streams -of json" prints
    QByteArray log;  // the error lines ffprobe would have written
};

// The request for `path` (its bytes as the system names the file); empty when a path cannot be
// sent (empty, or holding a NUL).
QByteArray probeRequest(const QString &path);

// Reads one reply at a time as its bytes arrive, holding no more than the reply's own bounded
// parts.
class ProbeReplyReader {
public:
    static constexpr qsizetype maxHeaderBytes = 64;
    static constexpr qsizetype maxJsonBytes = 16 * 1024 * 1024;
    static constexpr qsizetype maxLogBytes = 64 * 1024;

    enum class State {
        Waiting,  // more bytes are needed
        Complete, // take() gives the reply
        Broken,   // not a reply, or a reply past its bounds
    };

    // Adds bytes; bytes past a complete reply, or any after a break, break the reader.
    State feed(const QByteArray &bytes);
    State state() const { return current; }
    // The complete reply, after which the reader waits for the next one.
    std::optional<ProbeReply> take();

private:
    State fail();

    State current = State::Waiting;
    QByteArray buffer;
    bool haveHeader = false;
    ProbeReply reply;
    qsizetype jsonBytes = 0;
    qsizetype logBytes = 0;
};

} // namespace tovana
