#include "support/cli/clirun.h"
#include "support/core/sandbox.h"

using namespace tovana;

// tovana-cli runs where no display library is installed: it loads Qt Core and Network only.
class LinkageTest : public QObject {
    Q_OBJECT

private slots:
    void noGuiLibraries()
    {
        if (test::findTool("ldd").isEmpty())
            QSKIP("ldd is not installed");
        QByteArray libraries;
        QCOMPARE(test::runTool("ldd", {test::cliExecutable()}, {}, &libraries), 0);
        QVERIFY(libraries.contains("libQt6Core"));
        for (const char *library : {"libQt6Gui", "libQt6Widgets", "libQt6DBus", "libGL"})
            QVERIFY2(!libraries.contains(library), library);
    }
};

TOVANA_CORE_TEST_MAIN(LinkageTest)
#include "tst_linkage.moc"
