#include "core/settings/panelstate.h"
#include "core/settings/settingfields.h"
#include "core/settings/snapshot.h"
#include "support/core/othervalues.h"

#include <QSet>
#include <QtTest>

using namespace tovana;

// The one list of settings: its keys are the snapshot's and panelState's, and equality of two
// settings looks at every member it names.
class SettingFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void keysAreTheSnapshotsOnceEach()
    {
        QStringList keys;
        for (const SettingField &f : settingFields())
            keys << QLatin1String(f.key);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        keys.sort();
        QCOMPARE(keys, snapshotKeys());
    }

    void everyFieldIsDescribed()
    {
        for (const SettingField &f : settingFields()) {
            QVERIFY2(!f.label.isEmpty(), f.key);
            QCOMPARE(f.items.isEmpty(), f.form != StoredForm::Item);
            // A stored index may cover fewer items than the list shows (a choice added first).
            if (f.form == StoredForm::Item)
                QVERIFY2(f.maximum >= 0 && f.maximum <= f.items.size() - 1, f.key);
            if (f.form == StoredForm::Range)
                QVERIFY2(f.minimum < f.maximum, f.key);
        }
    }

    // A misspelt key in panelState would leave its control enabled for good.
    void panelStateAnswersUnderTheFieldsKeys()
    {
        for (const QString &key : panelState(ConversionSettings()).keys())
            QVERIFY2(settingField(key) || key == QLatin1String("subPlacement"), qPrintable(key));
    }

    void equalityComparesEveryMember_data()
    {
        QTest::addColumn<QString>("key");
        for (const SettingField &f : settingFields()) {
            if (test::otherStoredValue(f).isValid())
                QTest::newRow(f.key) << QString::fromLatin1(f.key);
        }
    }
    void equalityComparesEveryMember()
    {
        QFETCH(QString, key);
        const SettingField *f = settingField(key);
        const ConversionSettings plain;
        ConversionSettings changed;
        f->restore(changed, test::otherStoredValue(*f));
        QVERIFY(changed != plain);
        QVERIFY(!(changed == plain));
        const ConversionSettings copy = changed;
        QVERIFY(copy == changed);
        // Equal values store equally, different ones differently.
        QCOMPARE(toSnapshot(copy), toSnapshot(changed));
        QVERIFY(toSnapshot(changed) != toSnapshot(plain));
    }

    // A box that follows other settings is no member of its own.
    void derivedBoxesLeaveEqualityToWhatTheyFollow()
    {
        ConversionSettings sized;
        sized.resolution = Resolution::R720;
        QVERIFY(sized != ConversionSettings());
        const SettingField *box = settingField(QStringLiteral("fltResize"));
        QCOMPARE(box->form, StoredForm::Derived);
        QVERIFY(box->same(sized, ConversionSettings()));
        QCOMPARE(box->stored(sized), QVariant(true));
    }
};

QTEST_GUILESS_MAIN(SettingFieldsTest)
#include "tst_settingfields.moc"
