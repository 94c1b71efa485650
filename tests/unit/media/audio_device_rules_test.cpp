/*
 * Checks in tables how a saved microphone or speaker choice is turned into a device to use, and
 * how relay server settings are parsed. The rules work on plain lists of devices, so no hardware
 * is involved. Matching first finds the saved device again by id or label, and resolving then
 * settles on an id that is really in the list, falling back to the entry with the id "default".
 * That entry also supplies the name of the current default device and is left out of the list
 * offered to the user.
 */
#include "platform/core/audio_device_rules.h"
#include "platform/core/media_config.h"

#include <gtest/gtest.h>

namespace {

using Kind = AudioDevice::Kind;
using Opt = std::optional<QString>;

AudioDevice dev(const char* id, const char* label)
{
    return AudioDevice{QString::fromUtf8(id), QString::fromUtf8(label), Kind::Input};
}

struct DefaultNameCase {
    // Becomes part of the test's name through the lambda at the end of the table, so it must be
    // unique there and made of letters and digits.
    const char* name;
    QList<AudioDevice> all;
    Opt expected;
};

class DefaultNameTest : public ::testing::TestWithParam<DefaultNameCase> {};

TEST_P(DefaultNameTest, ReadsTheNameInsideTheLastParentheses)
{
    EXPECT_EQ(AudioDeviceRules::defaultName(GetParam().all), GetParam().expected);
}

// The parentheses must close at the end of the label, spaces aside, and the whole text of the
// outer pair counts: "Default (USB (Rear) Mic)" gives "USB (Rear) Mic", not "Rear". Labels of
// devices with another id are ignored, and of two default entries the first is read.
INSTANTIATE_TEST_SUITE_P(
    Labels, DefaultNameTest,
    ::testing::Values(
        DefaultNameCase{"Plain", {dev("default", "Default (Built-in Microphone)")}, QStringLiteral("Built-in Microphone")},
        DefaultNameCase{"NestedStaysInside", {dev("default", "Default (USB (Rear) Mic)")}, QStringLiteral("USB (Rear) Mic")},
        DefaultNameCase{"TrailingSpace", {dev("default", "Default (Headset)  ")}, QStringLiteral("Headset")},
        DefaultNameCase{"NoParentheses", {dev("default", "Default")}, std::nullopt},
        DefaultNameCase{"ParenthesesNotAtEnd", {dev("default", "Default (Headset) x")}, std::nullopt},
        DefaultNameCase{"NoDefaultEntry", {dev("mic1", "Mic (1)")}, std::nullopt},
        DefaultNameCase{"FirstDefaultCounts",
                        {dev("mic1", "Mic"), dev("default", "Default (A)"), dev("default", "Default (B)")},
                        QStringLiteral("A")}),
    [](const auto& info) { return std::string(info.param.name); });

struct MatchCase {
    const char* name;
    Opt savedId;
    Opt savedLabel;
    QList<AudioDevice> offered;
    // The id to go on using; empty stands for the system default.
    Opt expected;
};

class MatchSavedTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchSavedTest, FindsTheSavedDeviceAgain)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(AudioDeviceRules::matchSaved(c.savedId, c.savedLabel, c.offered), c.expected);
}

// The rows fix an order. Without a saved id the answer is empty, even if the label fits. An id
// still present wins over a label that now belongs to another device. Otherwise the first device
// with exactly the saved label is taken, and failing that the old id is kept, so the choice is not
// lost while the device is unplugged.
INSTANTIATE_TEST_SUITE_P(
    Choices, MatchSavedTest,
    ::testing::Values(
        MatchCase{"NoChoiceIsSystemDefault", std::nullopt, QStringLiteral("Mic"), {dev("a", "Mic")}, std::nullopt},
        MatchCase{"SameIdKept", QStringLiteral("a"), QStringLiteral("Mic"), {dev("a", "Other"), dev("b", "Mic")},
                  QStringLiteral("a")},
        MatchCase{"RenumberedFoundByLabel", QStringLiteral("old"), QStringLiteral("USB Mic"),
                  {dev("x", "Internal"), dev("new", "USB Mic"), dev("new2", "USB Mic")}, QStringLiteral("new")},
        MatchCase{"GoneWithoutLabelKeepsId", QStringLiteral("old"), std::nullopt, {dev("x", "Internal")},
                  QStringLiteral("old")},
        MatchCase{"GoneWithoutSameLabelKeepsId", QStringLiteral("old"), QStringLiteral("USB Mic"),
                  {dev("x", "Internal")}, QStringLiteral("old")},
        MatchCase{"LabelMatchIsExact", QStringLiteral("old"), QStringLiteral("usb mic"), {dev("new", "USB Mic")},
                  QStringLiteral("old")}),
    [](const auto& info) { return std::string(info.param.name); });

struct ResolveCase {
    const char* name;
    Opt chosen;
    QList<AudioDevice> all;
    Opt expected;
};

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, AppliesTheChoiceOrFallsBackToDefault)
{
    EXPECT_EQ(AudioDeviceRules::resolve(GetParam().chosen, GetParam().all), GetParam().expected);
}

// Unlike matching, resolving does not return an id that is absent: "gone" becomes "default" if
// that entry exists, and nothing if it does not.
INSTANTIATE_TEST_SUITE_P(
    Devices, ResolveTest,
    ::testing::Values(
        ResolveCase{"PresentChoice", QStringLiteral("a"), {dev("default", "Default (A)"), dev("a", "A")},
                    QStringLiteral("a")},
        ResolveCase{"SavedDeviceGone", QStringLiteral("gone"), {dev("default", "Default (A)"), dev("a", "A")},
                    QStringLiteral("default")},
        ResolveCase{"NoChoice", std::nullopt, {dev("default", "Default (A)")}, QStringLiteral("default")},
        ResolveCase{"NothingToApply", QStringLiteral("gone"), {dev("a", "A")}, std::nullopt},
        ResolveCase{"EmptyEnumeration", std::nullopt, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The remaining devices keep their order.
TEST(AudioDeviceRules, OfferedListLeavesOutTheDefaultEntry)
{
    const auto offered = AudioDeviceRules::offered({dev("default", "Default (A)"), dev("a", "A"), dev("b", "B")});
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered.at(0).id, QStringLiteral("a"));
    EXPECT_EQ(offered.at(1).id, QStringLiteral("b"));
}

TEST(MediaConfig, RelayEntriesShareTheCredentials)
{
    // The list is split at semicolons. The space after the first one is trimmed and the empty
    // parts after the last address are dropped, which leaves two servers, each with the same user
    // name and credential.
    const auto servers = MediaConfig::parseIceServers(
        QStringLiteral("turn:t.example:3478?transport=udp; turns:t.example:443?transport=tcp;;"), QStringLiteral("u"),
        QStringLiteral("p"));
    ASSERT_EQ(servers.size(), 2);
    EXPECT_EQ(servers.at(0).url, QStringLiteral("turn:t.example:3478?transport=udp"));
    EXPECT_EQ(servers.at(1).url, QStringLiteral("turns:t.example:443?transport=tcp"));
    EXPECT_EQ(servers.at(1).username, QStringLiteral("u"));
    EXPECT_EQ(servers.at(1).credential, QStringLiteral("p"));
}

}  // namespace
