#pragma once

#include "domain/result.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <optional>

// Runs a repository operation `call(done)` and waits for its one answer.
// The answer must not come inside the call.
template <class T, class Call>
std::optional<Result<T>> await(Call call)
{
    std::optional<Result<T>> out;
    int answers = 0;
    call([&](Result<T> r) {
        ++answers;
        out.emplace(std::move(r));
    });
    EXPECT_FALSE(out.has_value()) << "answered inside the call";
    EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, out ? 1 : 0);
    return out;
}
