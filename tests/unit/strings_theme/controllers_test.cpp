/*
 * Checks how the theme and language controllers load a stored choice, tell listeners about a
 * change and save it. The fixture installs an in-memory preference store and resets both
 * singletons around every test, so each one begins from light and English. The load tests run
 * through tables of stored values, seeding the store before load() and comparing the result as
 * text. The remaining tests change the setting and count writes and notifications, with a working
 * store, a failing one and none.
 */
#include "platform/core/platform_services.h"
#include "res/strings/language_controller.h"
#include "res/theme/theme_controller.h"
#include "support/fakes/fake_preferences.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A fresh preference store and controllers in their initial state.
class ControllerTest : public ::testing::Test {
protected:
    // The test keeps this pointer while the same object is installed as a service, so it can seed
    // values, switch on failures and count writes behind the controllers.
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();

    void SetUp() override
    {
        PlatformServices services;
        services.preferences = prefs;
        PlatformServices::install(services);
        ThemeController::instance().resetForTesting();
        LanguageController::instance().resetForTesting();
    }
    void TearDown() override
    {
        // The controllers are singletons, so a mode or language left here would leak into later
        // tests in the same process. The empty install then takes the fake store out of use.
        ThemeController::instance().resetForTesting();
        LanguageController::instance().resetForTesting();
        PlatformServices::install({});
    }
};

// One row of a load table, shared by the theme and language suites.
struct StoredCase {
    // Also becomes the test name, so it has to be unique within its suite and made of characters
    // GoogleTest accepts there.
    const char* name;
    // nullopt leaves the key out of the store altogether.
    std::optional<QVariant> stored;
    // Makes reads fail even though a valid value may be stored.
    bool unreadable;
    QString expected; // theme: system/light/dark; language: en/es
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StoredCase.
void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class ThemeLoadTest : public ControllerTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(ThemeLoadTest, StoredValueGivesTheMode)
{
    ThemeController::instance().setMode(ThemeMode::dark); // start away from the default
    // The setMode call above has already saved "dark". Left in place, it would be loaded in the
    // "absent" case, and its write would spoil the count checked at the end.
    prefs->values.clear();
    prefs->writes = 0;
    if (GetParam().stored) prefs->values.insert(QStringLiteral("theme_mode"), *GetParam().stored);
    prefs->failReads = GetParam().unreadable;
    ThemeController::instance().load();
    EXPECT_EQ(ThemeController::storedValue(ThemeController::instance().current()), GetParam().expected);
    EXPECT_EQ(prefs->writes, 0) << "loading never writes";
}

// Matching is exact: "Dark" and the number 2 both give light, as does a missing key. In the last
// row the store does hold "dark", but the failed read wins and the result is light.
INSTANTIATE_TEST_SUITE_P(
    Stored, ThemeLoadTest,
    ::testing::Values(StoredCase{"absent", std::nullopt, false, "light"},
                      StoredCase{"light", QVariant(QStringLiteral("light")), false, "light"},
                      StoredCase{"system", QVariant(QStringLiteral("system")), false, "system"},
                      StoredCase{"dark", QVariant(QStringLiteral("dark")), false, "dark"},
                      StoredCase{"capitalDark", QVariant(QStringLiteral("Dark")), false, "light"},
                      StoredCase{"number", QVariant(2), false, "light"},
                      StoredCase{"unreadable", QVariant(QStringLiteral("dark")), true, "light"}),
    [](const auto& info) { return std::string(info.param.name); });

class LanguageLoadTest : public ControllerTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(LanguageLoadTest, StoredValueGivesTheLanguage)
{
    if (GetParam().stored) prefs->values.insert(QStringLiteral("app_language"), *GetParam().stored);
    prefs->failReads = GetParam().unreadable;
    LanguageController::instance().load();
    EXPECT_EQ(LanguageController::instance().languageCode(), GetParam().expected);
    EXPECT_TRUE(LanguageController::instance().current().countryCode.isEmpty());
}

// Here too the match is exact, with no change of case and no cutting off of a region: "ES" and
// "es-MX" both give English, as does the unsupported "fr".
INSTANTIATE_TEST_SUITE_P(Stored, LanguageLoadTest,
                         ::testing::Values(StoredCase{"absent", std::nullopt, false, "en"},
                                           StoredCase{"es", QVariant(QStringLiteral("es")), false, "es"},
                                           StoredCase{"en", QVariant(QStringLiteral("en")), false, "en"},
                                           StoredCase{"upperES", QVariant(QStringLiteral("ES")), false, "en"},
                                           StoredCase{"esMX", QVariant(QStringLiteral("es-MX")), false, "en"},
                                           StoredCase{"fr", QVariant(QStringLiteral("fr")), false, "en"},
                                           StoredCase{"unreadable", QVariant(QStringLiteral("es")), true, "en"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, ThemeChangeNotifiesThenWritesAndOnlyOnChange)
{
    ThemeController& theme = ThemeController::instance();
    std::vector<ThemeMode> seen;
    std::vector<int> writesWhenNotified;
    // listen() calls back at once with the current value, which accounts for the first entry,
    // light, in both vectors.
    Subscription sub = theme.mode().listen([&](const ThemeMode& m) {
        seen.push_back(m);
        writesWhenNotified.push_back(prefs->writes);
    });
    theme.setMode(ThemeMode::light); // the current mode
    EXPECT_EQ(prefs->writes, 0);
    theme.setMode(ThemeMode::dark);
    theme.setMode(ThemeMode::dark);
    theme.setMode(ThemeMode::system);
    EXPECT_EQ(prefs->writes, 2);
    EXPECT_EQ(prefs->values.value(QStringLiteral("theme_mode")).toString(), QStringLiteral("system"));
    EXPECT_EQ(seen, (std::vector<ThemeMode>{ThemeMode::light, ThemeMode::dark, ThemeMode::system}));
    // Traced: light arrives on subscribing with 0 writes; dark arrives with 0 and is then saved;
    // the repeated dark does nothing; system arrives with 1 and is then saved, making 2.
    EXPECT_EQ(writesWhenNotified, (std::vector<int>{0, 0, 1})) << "listeners hear of a change before it is written";
    // The listener holds references to locals of this test, and TearDown resets the controller
    // after they are gone.
    sub.cancel();
}

TEST_F(ControllerTest, FailingStoreKeepsTheNewThemeForThisRun)
{
    prefs->failWrites = true;
    ThemeController::instance().setMode(ThemeMode::dark);
    EXPECT_EQ(ThemeController::instance().current(), ThemeMode::dark);
    // The value in memory and the stored one now differ: the controller says dark while the key
    // was never created.
    EXPECT_FALSE(prefs->values.contains(QStringLiteral("theme_mode")));
}

TEST_F(ControllerTest, LanguageChangeWritesOnlyOnChange)
{
    LanguageController& language = LanguageController::instance();
    int notified = 0;
    Subscription sub = language.locale().listen([&](const AppLocale&) { ++notified; });
    EXPECT_EQ(notified, 1); // the current value, at once

    language.setLanguage(QStringLiteral("fr")); // English already: nothing
    EXPECT_EQ(prefs->writes, 0);
    EXPECT_EQ(notified, 1);

    language.setLanguage(QStringLiteral("es"));
    EXPECT_EQ(language.languageCode(), QStringLiteral("es"));
    EXPECT_EQ(prefs->values.value(QStringLiteral("app_language")).toString(), QStringLiteral("es"));
    language.setLanguage(QStringLiteral("es"));
    EXPECT_EQ(prefs->writes, 1);

    // The fallback itself is saved, so the store receives "en" and not the requested "fr".
    language.setLanguage(QStringLiteral("fr")); // Spanish current: back to English
    EXPECT_EQ(language.languageCode(), QStringLiteral("en"));
    EXPECT_EQ(prefs->values.value(QStringLiteral("app_language")).toString(), QStringLiteral("en"));
    EXPECT_EQ(prefs->writes, 2);
    // One call on subscribing, one for Spanish and one for the return to English; the two requests
    // that changed nothing added none.
    EXPECT_EQ(notified, 3);
    sub.cancel();
}

TEST_F(ControllerTest, FailingStoreKeepsTheNewLanguageForThisRun)
{
    prefs->failWrites = true;
    LanguageController::instance().setLanguage(QStringLiteral("es"));
    EXPECT_EQ(LanguageController::instance().languageCode(), QStringLiteral("es"));
}

TEST_F(ControllerTest, WithoutAPreferenceStoreDefaultsApply)
{
    // Replaces the services from SetUp, so both controllers have to cope with having no store.
    PlatformServices::install({});
    ThemeController::instance().load();
    LanguageController::instance().load();
    EXPECT_EQ(ThemeController::instance().current(), ThemeMode::light);
    EXPECT_EQ(LanguageController::instance().languageCode(), QStringLiteral("en"));
    // Changing the mode must also work with nowhere to save it; the new value just stays in
    // memory.
    ThemeController::instance().setMode(ThemeMode::dark);
    EXPECT_EQ(ThemeController::instance().current(), ThemeMode::dark);
}

} // namespace
