#include "gui/settings/settingspanel.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"

#include <QAccessible>
#include <QTabWidget>

using namespace tovana;

namespace {

// Roles a screen reader announces as a control the user works.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Table:
        return true;
    default:
        return false;
    }
}

// Every control under `root` in the accessibility tree with no name, as "role of class#name".
// `seen` gets the object name of every control visited.
void unnamed(QAccessibleInterface *node, QStringList *found, QSet<QString> *seen, int depth = 0)
{
    if (!node || !node->isValid() || depth > 40)
        return;
    if (isControl(node->role()) && node->object())
        seen->insert(node->object()->objectName());
    if (isControl(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        const QObject *object = node->object();
        *found << QStringLiteral("%1 %2#%3")
                      .arg(int(node->role()))
                      .arg(object ? object->metaObject()->className() : "?",
                           object ? object->objectName() : QString());
    }
    for (int i = 0; i < node->childCount(); ++i)
        unnamed(node->child(i), found, seen, depth + 1);
}

} // namespace

// Orca reads what QAccessible gives: every control of the window, on every tab of the panel, has
// a name (its label as buddy, or one of its own).
class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::clearSettings(); }

    void everyControlIsNamed()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The tree holds every tab's page, shown or not.
        QStringList found;
        QSet<QString> seen;
        unnamed(QAccessible::queryAccessibleInterface(&w), &found, &seen);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        // The walk reached the pages that are not shown, the bottom bar and the tool bar.
        for (const char *name : {"container", "crf", "asamplerate", "trimStart", "subPath",
                                 "colorSaturation", "startButton"})
            QVERIFY2(seen.contains(QLatin1String(name)), name);
    }
};

TOVANA_TEST_MAIN(AccessibleNamesTest)
#include "tst_accessiblenames.moc"
