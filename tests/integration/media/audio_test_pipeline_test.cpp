#include "support/wait.h"

#include "platform/media/audio_test_pipeline.h"

#include <gtest/gtest.h>

namespace {

TEST(AudioTestPipeline, LevelIsRmsTimesThreeClamped)
{
    EXPECT_DOUBLE_EQ(AudioTestPipeline::displayLevel(0.1), 0.30000000000000004);
    EXPECT_DOUBLE_EQ(AudioTestPipeline::displayLevel(0.4), 1.0);
    EXPECT_DOUBLE_EQ(AudioTestPipeline::displayLevel(0.0), 0.0);
    EXPECT_DOUBLE_EQ(AudioTestPipeline::displayLevel(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(AudioTestPipeline::displayLevel(std::nan("")), 0.0);
}

class AudioTestModes : public ::testing::TestWithParam<AudioTestPipeline::Mode> {};

// Test mode: a quiet tone in, a level meter out; the level arrives every
// 150 ms and stopping drops it to zero.
TEST_P(AudioTestModes, PublishesTheToneLevelAndStopsCleanly)
{
    AudioTestPipeline test;
    AudioTestPipeline::Options options;
    options.testMode = true;
    options.testToneVolume = 0.1;  // RMS about 0.07 → shown about 0.21
    int updates = 0;
    QObject::connect(&test, &AudioTestPipeline::levelChanged, [&](double) { ++updates; });
    QString error;
    ASSERT_TRUE(test.start(GetParam(), options, &error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return test.level() > 0.1; }, 5000)) << test.level();
    EXPECT_LT(test.level(), 0.5);
    const int before = updates;
    spinFor(700);
    EXPECT_GE(updates - before, 3);  // 150 ms period
    test.stop();
    EXPECT_FALSE(test.isRunning());
    EXPECT_EQ(test.level(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioTestModes,
                         ::testing::Values(AudioTestPipeline::Mode::Microphone, AudioTestPipeline::Mode::Listen),
                         [](const auto& info) {
                             return info.param == AudioTestPipeline::Mode::Listen ? "Listen" : "Microphone";
                         });

TEST(AudioTestPipeline, SwitchingModesReplacesThePipeline)
{
    AudioTestPipeline test;
    AudioTestPipeline::Options options;
    options.testMode = true;
    ASSERT_TRUE(test.start(AudioTestPipeline::Mode::Microphone, options));
    ASSERT_TRUE(test.start(AudioTestPipeline::Mode::Listen, options));
    EXPECT_TRUE(waitUntil([&] { return test.level() > 0.05; }, 5000));
    test.stop();
    test.stop();  // idle stop is harmless
    EXPECT_FALSE(test.isRunning());
}

}  // namespace
