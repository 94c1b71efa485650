#include "ui/settings/settings_switch.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One way a user flips a switch.
struct Flip {
    const char* name;
    std::function<void(SettingsSwitch&)> act;
};

const Flip kFlips[] = {
    {"click", [](SettingsSwitch& s) { s.click(); }},
    {"mouse", [](SettingsSwitch& s) { QTest::mouseClick(&s, Qt::LeftButton); }},
    {"space", [](SettingsSwitch& s) { QTest::keyClick(&s, Qt::Key_Space); }},
    {"return", [](SettingsSwitch& s) { QTest::keyClick(&s, Qt::Key_Return); }},
};

// A switch that toggles moves at once and says so; one that only requests
// stays where it is, asks for the other value once, and moves only when the
// page shows the stored value. showValue() never counts as a toggle; a
// disabled switch does nothing.
TEST(SettingsSwitchTest, EachModeAnswersAFlipItsOwnWay)
{
    for (const Flip& flip : kFlips) {
        SCOPED_TRACE(flip.name);
        for (const bool startOn : {false, true}) {
            SettingsSwitch toggles(nullptr, SettingsSwitch::Mode::toggles);
            toggles.showValue(startOn);
            QSignalSpy toggled(&toggles, &SettingsSwitch::toggled);
            QSignalSpy asked(&toggles, &SettingsSwitch::toggleRequested);
            flip.act(toggles);
            EXPECT_EQ(toggles.isOn(), !startOn);
            ASSERT_EQ(toggled.size(), 1);
            EXPECT_EQ(toggled.at(0).at(0).toBool(), !startOn);
            EXPECT_EQ(asked.size(), 0);

            SettingsSwitch requests(nullptr, SettingsSwitch::Mode::requestsOnly);
            requests.showValue(startOn);
            QSignalSpy moved(&requests, &SettingsSwitch::toggled);
            QSignalSpy requested(&requests, &SettingsSwitch::toggleRequested);
            flip.act(requests);
            EXPECT_EQ(requests.isOn(), startOn) << "moves only when the stored value is shown";
            ASSERT_EQ(requested.size(), 1);
            EXPECT_EQ(requested.at(0).at(0).toBool(), !startOn);
            requests.showValue(!startOn);
            EXPECT_EQ(requests.isOn(), !startOn);
            EXPECT_EQ(moved.size(), 0);

            requests.setEnabled(false);
            flip.act(requests);
            EXPECT_EQ(requested.size(), 1) << "a disabled switch asks nothing";
        }
    }
}

// A page that rebuilds its rows while answering a request may delete the
// switch that asked.
TEST(SettingsSwitchTest, ARequestMayDeleteTheSwitch)
{
    auto* s = new SettingsSwitch(nullptr, SettingsSwitch::Mode::requestsOnly);
    bool asked = false;
    QObject::connect(s, &SettingsSwitch::toggleRequested, [&](bool) {
        asked = true;
        delete s;
    });
    s->click();
    EXPECT_TRUE(asked);
}

}  // namespace
