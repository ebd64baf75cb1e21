#include "cli/reporter.h"

#include "core/cli/reportlines.h"

#include <QList>
#include <QStringList>
#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

// On a terminal: the lines of ended files scroll up as usual; below them stands one live line per
// running file, redrawn in place with ANSI cursor movements.
namespace tovana {

namespace {

int terminalColumns()
{
#ifdef Q_OS_WIN
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size = {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

class TerminalReporter : public Reporter {
    struct Live {
        quint64 id;
        QString text;
    };

    void reportQueued(const QueuedFile &f) override
    {
        if (!f.note.isEmpty() || f.replace)
            redraw({queuedLine(f)});
    }
    void probed(quint64, const MediaProbeResult &) override {}
    void started(quint64 id, int, int) override
    {
        live.append({id, liveLine(name(id), 0, {}, {})});
        redraw({});
    }
    void progress(quint64 id, int percent, const QString &speed, const QString &eta) override
    {
        for (Live &l : live) {
            if (l.id == id)
                l.text = liveLine(name(id), percent, speed, eta);
        }
        redraw({});
    }
    void checking(quint64 id) override
    {
        for (Live &l : live) {
            if (l.id == id)
                l.text = liveCheckingLine(name(id));
        }
        redraw({});
    }
    void stalled(quint64 id, bool stalled, int seconds) override
    {
        redraw({stalled ? stalledLine(name(id), seconds) : resumedLine(name(id))});
    }
    void finished(quint64 id, FileResult result, const QString &log) override
    {
        live.erase(
            std::remove_if(live.begin(), live.end(), [id](const Live &l) { return l.id == id; }),
            live.end());
        redraw(finishedLine(name(id), result, file(id).output, log).split('\n'));
    }
    void summary(const BatchCounts &counts, double seconds) override
    {
        live.clear();
        redraw({summaryLine(counts, seconds)});
    }

    // Clears the live lines drawn last time, writes the new lasting lines, then the live ones.
    // Every line is cut to the terminal's width, so that none wraps and the count stays right.
    void redraw(const QStringList &lasting)
    {
        const int columns = terminalColumns() - 1;
        QString out;
        if (shown > 0)
            out += QStringLiteral("\x1b[%1F").arg(shown);
        out += QStringLiteral("\x1b[J");
        for (const QString &line : lasting)
            out += fitToWidth(line, columns) + '\n';
        for (const Live &l : std::as_const(live))
            out += fitToWidth(l.text, columns) + '\n';
        shown = int(live.size());
        writeOut(out);
    }

    QList<Live> live;
    int shown = 0;
};

} // namespace

std::unique_ptr<Reporter> makeTerminalReporter()
{
    return std::make_unique<TerminalReporter>();
}

} // namespace tovana
