// Preloaded into the built program by tests that drive it from outside, as a user would: with
// TOVANA_DRIVER=start it presses "인코딩 시작" once files are queued; with
// TOVANA_DRIVER=report:<file> it writes what the window shows (each row's status and name, then
// the status bar's message) and quits; TOVANA_DRIVER=report-at:<rows>:<file> does so once the
// queue has that many rows. It knows the window only by its widgets.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

namespace {

QMainWindow *shownWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<QMainWindow *>(w); window && window->isVisible())
            return window;
    }
    return nullptr;
}

int queuedRows(QMainWindow *window)
{
    const QTableView *table = window->findChild<QTableView *>();
    return table && table->model() ? table->model()->rowCount() : 0;
}

bool pressStart(QMainWindow *window)
{
    const QTableView *table = window->findChild<QTableView *>();
    if (!table || !table->model() || table->model()->rowCount() == 0)
        return false;
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("인코딩 시작") && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

void report(QMainWindow *window, const QString &path)
{
    QStringList lines;
    if (const QTableView *table = window->findChild<QTableView *>()) {
        const QAbstractItemModel *model = table->model();
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, 0).data().toString() + QLatin1Char('\t') +
                         model->index(row, 1).data().toString();
    }
    lines << QStringLiteral("status bar: ") + window->statusBar()->currentMessage();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

void drive()
{
    const QString task = qEnvironmentVariable("TOVANA_DRIVER");
    auto *timer = new QTimer(qApp);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, task] {
        QMainWindow *window = shownWindow();
        if (!window)
            return;
        if (task == QLatin1String("start")) {
            if (pressStart(window))
                timer->stop();
        } else if (task.startsWith(QLatin1String("report:"))) {
            timer->stop();
            report(window, task.mid(7));
            QCoreApplication::quit();
        } else if (task.startsWith(QLatin1String("report-at:"))) {
            const QString rows = task.section(QLatin1Char(':'), 1, 1);
            if (queuedRows(window) < rows.toInt())
                return;
            timer->stop();
            report(window, task.section(QLatin1Char(':'), 2));
            QCoreApplication::quit();
        }
    });
    timer->start();
}

void install()
{
    QTimer::singleShot(0, qApp, drive);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
