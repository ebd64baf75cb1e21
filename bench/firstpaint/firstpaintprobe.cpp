// Preloaded by bench_startup into each window it starts. With TOVANA_FIRST_PAINT=<file> it notes,
// on the steady clock, when the application object was made, when the main window got its first
// paint event and when that first picture was done (the event loop's next turn), then waits up to
// 15 s for TOVANA_FIRST_PAINT_ROWS rows in the window's table, writes one line and quits:
//   <app> <paint> <frame> <rows at paint> <rows shown> <rows in place at> <cpu at frame>
// The last is the processor time the process had used by then (all its threads), which a busy
// machine stretches less than the times on the clock.
// Times are milliseconds from TOVANA_FIRST_PAINT_T0 (nanoseconds, steady clock, taken by the
// parent just before it started the process); -1 for what did not happen.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Nanoseconds of processor time this process has used.
qint64 cpuNs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return qint64(used.tv_sec) * 1000 * 1000 * 1000 + used.tv_nsec;
}

struct Figures {
    qint64 t0 = 0;
    qint64 app = -1;
    qint64 paint = -1;
    qint64 frame = -1;
    int rowsAtPaint = 0;
    int rows = 0;
    qint64 rowsAt = -1;
    qint64 frameCpu = -1;
};

int tableRows(const QMainWindow *window)
{
    int rows = 0;
    for (const QTableView *table : window->findChildren<QTableView *>()) {
        if (table->model())
            rows = std::max(rows, table->model()->rowCount());
    }
    return rows;
}

double ms(const Figures &f, qint64 at)
{
    return at < 0 ? -1 : (at - f.t0) / 1e6;
}

class FirstPaintFilter : public QObject {
public:
    FirstPaintFilter(QString out, int wantedRows, qint64 t0)
        : QObject(qApp), out(std::move(out)), wantedRows(wantedRows)
    {
        figures.t0 = t0;
        figures.app = nowNs();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || figures.paint >= 0)
            return false;
        auto *window = qobject_cast<QMainWindow *>(watched);
        if (!window || !window->isWindow())
            return false;
        figures.paint = nowNs();
        figures.rowsAtPaint = tableRows(window);
        shown = window;
        // Queued behind the paint round: runs once every widget of the first picture is painted.
        QMetaObject::invokeMethod(
            this,
            [this] {
                figures.frame = nowNs();
                figures.frameCpu = cpuNs();
                waitForRows();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    void waitForRows()
    {
        auto *look = new QTimer(this);
        look->setInterval(1);
        const qint64 deadline = nowNs() + qint64(15) * 1000 * 1000 * 1000;
        connect(look, &QTimer::timeout, this, [this, look, deadline] {
            figures.rows = shown ? tableRows(shown) : 0;
            const bool there = figures.rows >= wantedRows;
            if (there)
                figures.rowsAt = nowNs();
            if (there || nowNs() > deadline) {
                look->stop();
                finish();
            }
        });
        look->start();
    }

    void finish()
    {
        QFile file(out);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                           .arg(ms(figures, figures.app))
                           .arg(ms(figures, figures.paint))
                           .arg(ms(figures, figures.frame))
                           .arg(figures.rowsAtPaint)
                           .arg(figures.rows)
                           .arg(ms(figures, figures.rowsAt))
                           .arg(figures.frameCpu / 1e6)
                           .toLatin1());
        }
        QCoreApplication::quit();
    }

    QString out;
    int wantedRows = 0;
    Figures figures;
    QPointer<QMainWindow> shown;
};

void install()
{
    const QString out = qEnvironmentVariable("TOVANA_FIRST_PAINT");
    if (out.isEmpty())
        return;
    const qint64 t0 = qEnvironmentVariable("TOVANA_FIRST_PAINT_T0").toLongLong();
    const int rows = qEnvironmentVariableIntValue("TOVANA_FIRST_PAINT_ROWS");
    qApp->installEventFilter(new FirstPaintFilter(out, rows, t0));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
