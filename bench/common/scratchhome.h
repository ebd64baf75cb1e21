#pragma once

#include "core/settings/settingsstore.h"
#include "support/core/privatehome.h"

#include <QDir>
#include <QTemporaryDir>

namespace tovana::bench {

// The offscreen platform's note about size hints comes with every window it shows; it says
// nothing about the benchmark and would bury its figures.
inline QtMessageHandler &nextMessageHandler()
{
    static QtMessageHandler next = nullptr;
    return next;
}

inline void dropOffscreenNotes(QtMsgType type, const QMessageLogContext &context,
                               const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    if (QtMessageHandler next = nextMessageHandler())
        next(type, context, message);
}

// HOME, XDG_* and TMPDIR in a folder of the benchmark's own, removed at the end, so a run never
// reads or writes the user's settings. Made before the application object; the window draws
// offscreen unless a platform was asked for.
class ScratchHome {
public:
    ScratchHome()
    {
        test::usePrivateHome(root.path());
        nextMessageHandler() = qInstallMessageHandler(dropOffscreenNotes);
        // Nothing may leave the machine: an update check would only add noise.
        qputenv("ZENDRI_UPDATE_URL", "http://127.0.0.1:9/");
    }

    // Once the application object exists: no update check when a window opens.
    void quietWindow() { setCheckUpdatesAtStart(false); }

    // Beside the scratch home, for the files a benchmark makes.
    QString filePath(const QString &name) const { return root.filePath(name); }

private:
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/tovana-bench-XXXXXX")};
};

} // namespace tovana::bench
