#ifndef SUITE_MAIN_H
#define SUITE_MAIN_H

// The suites of a test folder are linked into one program: one link, one
// moc pass and one set of the program's libraries for the folder instead of
// one for each suite. Each suite keeps its own main (QTEST_MAIN and the
// like, or a main of its own named by ORBALYX_SUITE_MAIN), registered under
// its file's name; the program runs the suite it is started as (a link named
// after the suite) or, in a child a suite starts through the program's own
// path, the one named in ORBALYX_SUITE.
//
// Read by every suite before its own code (the suites' precompiled header).

#include <QtTest/qtest.h>

#include "own_network.h"

using SuiteMain = int (*)(int, char **);

struct SuiteEntry
{
    SuiteEntry(const char *file, SuiteMain main);
};

// A folder's suites may be compiled together, several to a file: each
// suite's names are made its own by a number the compiler counts.
#define ORBALYX_SUITE_JOIN2(a, b) a##b
#define ORBALYX_SUITE_JOIN(a, b) ORBALYX_SUITE_JOIN2(a, b)
#define ORBALYX_SUITE_MAIN(function) \
    static const SuiteEntry ORBALYX_SUITE_JOIN(orbalyxSuiteEntry, __COUNTER__)(__FILE__, function);

// A suite whose rigs need network rights runs in a network of its own
// (own_network.h), entered by main before the suite's own main.
struct SuiteOwnNetwork
{
    explicit SuiteOwnNetwork(const char *file);
};
#define ORBALYX_SUITE_OWN_NETWORK \
    static const SuiteOwnNetwork ORBALYX_SUITE_JOIN(orbalyxSuiteNetwork, __COUNTER__)(__FILE__);

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
    ORBALYX_SUITE_MAIN_WRAPPER(__COUNTER__, TestObject, __VA_ARGS__)
#define ORBALYX_SUITE_MAIN_WRAPPER(n, TestObject, ...) \
    ORBALYX_SUITE_MAIN_WRAPPER2(n, TestObject, __VA_ARGS__)
#define ORBALYX_SUITE_MAIN_WRAPPER2(n, TestObject, ...)                                          \
    static int orbalyxSuiteMain##n(int argc, char *argv[])                                       \
    {                                                                                            \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                       \
        __VA_ARGS__                                                                              \
        TestObject tc;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        return QTest::qExec(&tc, argc, argv);                                                    \
    }                                                                                            \
    static const SuiteEntry orbalyxSuiteEntry##n(__FILE__, orbalyxSuiteMain##n);

#endif // SUITE_MAIN_H
