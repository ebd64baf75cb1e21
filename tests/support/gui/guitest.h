#pragma once

#include "support/core/sandbox.h"

#include <QApplication>

// The main of a test program with widgets, offscreen.
#define TOVANA_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        tovana::test::prepareSandbox(argv[0]);                                                     \
        QApplication app(argc, argv);                                                              \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
