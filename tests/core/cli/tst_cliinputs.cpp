#include "core/cli/cliinputs.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>

using namespace tovana;

// Files the command line names whose names cannot be opened are never left out silently.
class CliInputsTest : public QObject {
    Q_OBJECT

private slots:
    void unreadableNamesAreSaid()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("mixed") && QDir(dir.path()).mkpath("bad"));
        test::RawNamedFiles mixed(dir.filePath("mixed")), bad(dir.filePath("bad"));
        QVERIFY(mixed.make("good.mp4") && mixed.make("\xFF\xFE.mp4") && mixed.make("b\xFF.mkv"));
        QVERIFY(bad.make("\xFF.avi"));

        CliInputs r = gatherInputs({"mixed"}, dir.path());
        QCOMPARE(r.error, QString());
        QCOMPARE(r.files.size(), 1);
        QCOMPARE(r.notes, QStringList{"이름을 읽을 수 없는 영상 2개는 변환하지 않습니다 (UTF-8이 "
                                      "아닌 이름): mixed"});

        r = gatherInputs({"bad"}, dir.path());
        QCOMPARE(r.error, "폴더의 영상 1개는 이름을 읽을 수 없습니다 (UTF-8이 아닌 이름): bad");

        // Named by itself, the name arrives with its bad bytes replaced.
        const QString handed = "mixed/" + QFile::decodeName("\xFF\xFE.mp4");
        r = gatherInputs({handed}, dir.path());
        QCOMPARE(r.error, "이름을 읽을 수 없는 파일입니다 (UTF-8이 아닌 이름): " + handed);
    }
};

TOVANA_CORE_TEST_MAIN(CliInputsTest)
#include "tst_cliinputs.moc"
