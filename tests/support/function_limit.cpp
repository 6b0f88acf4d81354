// Qt Test stops a test function that runs longer than QTEST_FUNCTION_TIMEOUT
// milliseconds, five minutes when it is not set, and reads it once, when the
// suite's first function starts. Set before main(), it stretches with the
// tree and the load as every other wait of the suites does (time_limit()):
// a busy machine that makes every case slower must not stop a good one at
// Qt Test's own limit. A limit set by hand is left as it is.

#include "time_limits.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

constexpr int kQtTestFunctionLimitMs = 5 * 60 * 1000;

const bool functionLimitSet = [] {
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(time_limit(kQtTestFunctionLimitMs)));
    return true;
}();

} // namespace
