#pragma once

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

// What a test needs from its machine (a display, the keyring, a sound
// server, the peers, installed plugins). The test script
// (tests/peers/with-peers, which scripts/test and scripts/sanitize run)
// provides every such condition and says so with QUORVIX_UNDER_TEST_SCRIPT:
// there a missing condition is a fault of the run and fails the test with
// its reason. Run on its own, outside the script, the test is skipped with
// the reason instead.

inline bool underTestScript()
{
    return qEnvironmentVariable("QUORVIX_UNDER_TEST_SCRIPT") == QLatin1String("1");
}

// Ends the test (or its SetUp) unless `condition` holds: failed under the
// test script, skipped outside it, with `reason` either way.
#define QUORVIX_NEEDS(condition, reason)                                                         \
    if (condition) {                                                                             \
    } else if (underTestScript())                                                               \
        GTEST_FAIL() << "the test script must provide what this test needs: " << reason;     \
    else                                                                                         \
        GTEST_SKIP() << reason
