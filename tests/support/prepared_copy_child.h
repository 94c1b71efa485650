#pragma once

#include "support/child_test.h"
#include "utils/image_util.h"

#include <QRegularExpression>

#include <cstdio>

#include <gtest/gtest.h>

// A run of the program in a child process prepares the picture named by
// QUORVIX_PICTURE to be sent, as the composer does, and tells the parent
// where the copy is ("prepared: <path>" on its output).
inline void preparePictureAndSayWhere()
{
    const QString copy = ImageUtil::compressImage(qEnvironmentVariable("QUORVIX_PICTURE"), 50);
    ASSERT_TRUE(ImageUtil::isPrepared(copy));
    std::printf("prepared: %s\n", qPrintable(copy));
    std::fflush(stdout);
}

// The copy such a child said it prepared; empty when it said none.
inline QString preparedCopyOf(const ChildTestRun& run)
{
    const QRegularExpressionMatch said = QRegularExpression(QStringLiteral("prepared: (.+)")).match(run.output);
    return said.hasMatch() ? said.captured(1).trimmed() : QString();
}
