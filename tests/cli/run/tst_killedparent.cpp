// A program killed with SIGKILL leaves no child running: neither tovana-cli with a probe that
// hangs (a dead network share), nor one whose probe helper waits for its next file, nor a stand-in
// for the window with every kind of child it runs. Each child also runs at the priority chosen for
// it.
#include "support/cli/clirun.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/processes.h"
#include "support/core/sandbox.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>

using namespace tovana;

namespace {

// A tool that writes its process id, its name and its arguments to `record`, then hangs.
QByteArray hangingTool(const QString &name, const QString &record)
{
    return QStringLiteral("echo \"$$ %1 $*\" >> '%2'\nexec sleep 120").arg(name, record).toUtf8();
}

struct RecordedChild {
    qint64 pid = 0;
    QString line; // the tool's name and arguments
};

QList<RecordedChild> recordedChildren(const QString &record)
{
    QList<RecordedChild> children;
    QFile f(record);
    if (!f.open(QIODevice::ReadOnly))
        return children;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QString text = QString::fromLocal8Bit(line).trimmed();
        if (!text.isEmpty())
            children.append({text.section(QLatin1Char(' '), 0, 0).toLongLong(),
                             text.section(QLatin1Char(' '), 1)});
    }
    return children;
}

// Which of the program's children a recorded line is.
QString kindOf(const QString &line)
{
    const std::pair<const char *, const char *> kinds[] = {
        {"ffprobe ", "probe"},
        {" crop", "crop detection"},
        {"-version", "tool check"},
        {"tonemap_opencl", "OpenCL check"},
        {"color=c=black", "encoder check"},
        {".jpg", "preview"},
        {" out.mp4", "encode"},
    };
    for (const auto &[mark, kind] : kinds) {
        if (line.contains(QLatin1String(mark)))
            return QLatin1String(kind);
    }
    return line;
}

bool allEnded(const QList<RecordedChild> &children)
{
    return std::all_of(children.cbegin(), children.cend(),
                       [](const RecordedChild &c) { return test::processEnded(c.pid); });
}

} // namespace

class KilledParentTest : public QObject {
    Q_OBJECT
    QTemporaryDir tools;
    QString record;

private slots:
    void init()
    {
        QVERIFY(tools.isValid());
        record = tools.filePath("children");
        QFile::remove(record);
        for (const char *name : {"ffmpeg", "ffprobe"})
            QVERIFY(test::writeFakeTool(tools.path(), name, hangingTool(name, record)));
    }
    // Nothing a failed check left behind runs on.
    void cleanup()
    {
        for (const RecordedChild &child : recordedChildren(record))
            ::kill(pid_t(child.pid), SIGKILL);
    }

    // ffprobe: a copy of tovana-cli beside the hanging tools finds them, and no probe helper.
    void cliKilledWhileProbing()
    {
        QTemporaryDir work;
        QFile(work.filePath("a.mp4")).open(QIODevice::WriteOnly);
        const QString cliCopy = tools.filePath("tovana-cli");
        QVERIFY(QFile::copy(test::cliExecutable(), cliCopy));
        QProcess cli;
        cli.setWorkingDirectory(work.path());
        cli.start(cliCopy, {"-o", "out", "a.mp4"});
        QVERIFY(cli.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!recordedChildren(record).isEmpty(), 20000);
        const QList<RecordedChild> children = recordedChildren(record);
        QCOMPARE(kindOf(children.first().line), QStringLiteral("probe"));
        QVERIFY(!test::processEnded(children.first().pid));

        cli.kill();
        QVERIFY(cli.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(children), 10000);
    }

    // The probe helper beside the built tovana-cli, waiting for its next file while the
    // encode hangs.
    void cliKilledWithProbeHelper()
    {
        QTemporaryDir work;
        QVERIFY(test::makeClip(work.filePath("a.mp4"), 0.5));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", tools.path() + ':' + env.value("PATH"));
        QProcess cli;
        cli.setProcessEnvironment(env);
        cli.setWorkingDirectory(work.path());
        cli.start(test::cliExecutable(), {"-o", "out", "a.mp4"});
        QVERIFY(cli.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!recordedChildren(record).isEmpty(), 20000);
        QList<RecordedChild> children = recordedChildren(record);
        QVERIFY2(children.first().line.startsWith("ffmpeg "), qPrintable(children.first().line));
        const QList<test::ProcessInfo> helpers =
            test::childProcesses(cli.processId(), "tovana-probe");
        QCOMPARE(helpers.size(), 1);
        children.append({helpers.first().pid, "tovana-probe"});

        cli.kill();
        QVERIFY(cli.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(children), 10000);
    }

    void windowStandInKilled()
    {
        QProcess host;
        host.start(QStringLiteral(TOVANA_CHILDHOST_EXECUTABLE), {tools.path()});
        QVERIFY(host.waitForStarted());
        const QStringList expected{"probe",         "crop detection", "tool check", "OpenCL check",
                                   "encoder check", "encode",         "preview"};
        const auto kinds = [this] {
            QStringList seen;
            for (const RecordedChild &child : recordedChildren(record))
                seen << kindOf(child.line);
            seen.removeDuplicates();
            seen.sort();
            return seen;
        };
        QStringList sorted = expected;
        sorted.sort();
        QTRY_COMPARE_WITH_TIMEOUT(kinds(), sorted, 20000);

        // Previews take only what the conversions leave over; everything else runs as the
        // program does.
        const std::optional<test::ProcessInfo> self = test::processInfo(host.processId());
        QVERIFY(self);
        const QList<RecordedChild> children = recordedChildren(record);
        for (const RecordedChild &child : children) {
            const std::optional<test::ProcessInfo> info = test::processInfo(child.pid);
            QVERIFY2(info, qPrintable(child.line));
            QCOMPARE(info->parent, host.processId());
            const int nice = kindOf(child.line) == QLatin1String("preview") ? 19 : self->nice;
            QVERIFY2(info->nice == nice,
                     qPrintable(QStringLiteral("%1: nice %2").arg(child.line).arg(info->nice)));
        }

        host.kill();
        QVERIFY(host.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(children), 10000);
    }
};

TOVANA_CORE_TEST_MAIN(KilledParentTest)
#include "tst_killedparent.moc"
