#pragma once

// How many times slower than the normal build the test build runs. The
// sanitizer build (QUORVIX_SANITIZE) sets it: every instrumented instruction,
// allocation and packet handled costs several times as much there. A test
// whose behaviour rests on a time bound (a silence watchdog that must not fire
// between two packets, a peer's start-up) scales that bound with scaledMs();
// what it checks stays the same.
#ifndef QUORVIX_TEST_TIME_SCALE
#define QUORVIX_TEST_TIME_SCALE 1
#endif

constexpr int kTestTimeScale = QUORVIX_TEST_TIME_SCALE;
static_assert(kTestTimeScale >= 1, "QUORVIX_TEST_TIME_SCALE is a factor of at least 1");

constexpr int scaledMs(int ms)
{
    return ms * kTestTimeScale;
}
