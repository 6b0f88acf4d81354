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

using SuiteMain = int (*)(int, char **);

struct SuiteEntry
{
    SuiteEntry(const char *file, SuiteMain main);
};

#define ORBALYX_SUITE_MAIN(function) \
    static const SuiteEntry orbalyxSuiteEntry(__FILE__, function);

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                      \
    static int orbalyxSuiteMain(int argc, char *argv[])                                          \
    {                                                                                            \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                       \
        __VA_ARGS__                                                                              \
        TestObject tc;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        return QTest::qExec(&tc, argc, argv);                                                    \
    }                                                                                            \
    ORBALYX_SUITE_MAIN(orbalyxSuiteMain)

#endif // SUITE_MAIN_H
