#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtTest>

namespace tovana::test {

// Points HOME, XDG_* and TMPDIR into this test program's own folder in the build tree before any
// QSettings exists, so a test run directly (not only through CTest) never touches the user's
// real settings or home folder, and test programs running side by side share no settings.
void prepareSandbox(const char *programPath);

// No queue kept from an earlier window: the next one starts empty.
void clearStoredQueue();

// A fresh, empty settings store for both the application and the maker store, and no stored
// queue.
void clearSettings();

} // namespace tovana::test

// The main of a test program that needs no widgets: it runs under QCoreApplication.
#define TOVANA_CORE_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        tovana::test::prepareSandbox(argv[0]);                                                     \
        QCoreApplication app(argc, argv);                                                          \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
