/*
 * Checks the settings models that need no window: what a settings entry shows for a given role and
 * value, how domain labels are cut, which domain counts as current, which number rows are marked,
 * and how external links are encoded. Each test builds its input by hand, calls the model directly
 * and compares the returned value, so no event loop or repository takes part. The tests share no
 * state, only two small builders. Expected texts come from s() where they depend on the language
 * table and are written out where the format itself is under test.
 */
#include "res/strings/custom_localizations_delegate.h"
#include "support/current_strings.h"
#include "ui/settings/destination_ui_model.h"
#include "ui/settings/domain_config.h"
#include "ui/settings/external_links.h"
#include "ui/settings/settings_entry_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using State = SettingsEntryState;

// Builds the expected side of a table row, so a row can be compared field by field with what the
// factory functions return.
State entryState(bool locked, bool loading, const QString& subtitle)
{
    State st;
    st.locked = locked;
    st.loading = loading;
    st.subtitle = subtitle;
    return st;
}

// Every row is evaluated while the array is initialised, and the loop then compares the three
// fields. In the rows without a role the entry is locked even though a value is supplied: billing
// gets 12.5 and still shows the administrator text. An absent value (nullopt, or a config with no
// selected number) means loading, while an empty one means that the answer came and holds nothing.
TEST(SettingsEntryStateTest, LocksSpinnersAndSubtitles)
{
    const QString on = s().on() + QStringLiteral(": ");
    // Sits exactly on the length limit: two formatted numbers of 14 characters, two separators of
    // 2 and the X make 33. The size assertion guards that count, because the next row depends on
    // being one character over it.
    const QString thirtyThree = QStringLiteral("(305) 555-0111, (305) 555-0122, X");
    ASSERT_EQ(thirtyThree.size(), 33);
    // At 34 characters the text is cut to its first 31 plus three dots, so the shortened form is
    // again 34 long. The "on" prefix does not count towards the limit.
    const QString thirtyFour = thirtyThree + QLatin1Char('Y');
    auto config = std::make_shared<BusinessNumberConfig>();
    auto noFavourite = std::make_shared<BusinessNumberConfig>();
    noFavourite->selectedNumber = QStringLiteral(" ");
    auto favourite = std::make_shared<BusinessNumberConfig>();
    favourite->selectedNumber = QStringLiteral("+13055550100");
    // The billing rows fix the number format: two decimals, rounded (1234.567 gives $1234.57),
    // with no thousands separator. Zero, a negative balance and NaN all leave the subtitle blank
    // and the entry unlocked.
    const struct {
        const char* name;
        State actual;
        State expected;
    } cases[] = {
        {"mode without role", State::callingMode(false, 1), entryState(true, false, s().notConfigured())},
        {"mode voip", State::callingMode(true, 1), entryState(false, false, QStringLiteral("VoIP"))},
        {"mode cellular", State::callingMode(true, 2), entryState(false, false, s().cellular())},
        {"mode none", State::callingMode(true, 0), entryState(false, false, s().notConfigured())},
        {"forwarding without role", State::callForwarding(false, QStringLiteral("x")), entryState(true, false, s().off())},
        {"forwarding loading", State::callForwarding(true, std::nullopt), entryState(false, true, {})},
        {"forwarding none", State::callForwarding(true, QString()), entryState(false, false, s().off())},
        {"forwarding failed", State::callForwarding(true, QStringLiteral(" ")), entryState(false, false, on + " ")},
        {"forwarding 33", State::callForwarding(true, thirtyThree), entryState(false, false, on + thirtyThree)},
        {"forwarding 34", State::callForwarding(true, thirtyFour),
         entryState(false, false, on + thirtyFour.left(31) + QStringLiteral("..."))},
        {"sms without role", State::smsSettings(false, favourite), entryState(true, false, {})},
        {"sms loading", State::smsSettings(true, config), entryState(false, true, {})},
        {"sms favourite", State::smsSettings(true, favourite), entryState(false, false, QStringLiteral("(305) 555-0100"))},
        {"billing without role", State::billing(false, 12.5), entryState(true, false, s().billingForAdministrator())},
        {"billing loading", State::billing(true, std::nullopt), entryState(false, true, {})},
        {"billing 12.5", State::billing(true, 12.5), entryState(false, false, QStringLiteral("$12.50"))},
        {"billing 1234.567", State::billing(true, 1234.567), entryState(false, false, QStringLiteral("$1234.57"))},
        {"billing zero", State::billing(true, 0.0), entryState(false, false, {})},
        {"billing failed", State::billing(true, -1.0), entryState(false, false, {})},
        {"billing not a number", State::billing(true, std::nan("")), entryState(false, false, {})},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure message, since all rows fail at the same source lines.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual.locked, c.expected.locked);
        EXPECT_EQ(c.actual.loading, c.expected.loading);
        EXPECT_EQ(c.actual.subtitle, c.expected.subtitle);
    }
    // No favourite: the blank shows as it is (no number to format).
    EXPECT_FALSE(State::smsSettings(true, noFavourite).loading);
}

TEST(SettingsEntryStateTest, DomainLabelsAreCutAtTheirLimits)
{
    Domain d;
    // Longer than either label limit, which shows that the cut applies to descriptions and not to
    // the domain name used in their place.
    d.domainName = QStringLiteral("a-very-long-domain-name-that-is-never-shortened.example");
    EXPECT_EQ(State::domainLabel(d, State::kCardLabelLimit), d.domainName);
    d.domainDescription = QString();
    EXPECT_EQ(State::domainLabel(d, State::kCardLabelLimit), d.domainName) << "an empty description";
    const QString thirty(30, QLatin1Char('d'));
    d.domainDescription = thirty;
    EXPECT_EQ(State::domainLabel(d, State::kCardLabelLimit), thirty);
    // 31 characters is one too many for the card, which keeps 30 and adds the dots, but still fits
    // the menu, whose limit is 35.
    d.domainDescription = thirty + QLatin1Char('e');
    EXPECT_EQ(State::domainLabel(d, State::kCardLabelLimit), thirty + QStringLiteral("..."));
    EXPECT_EQ(State::domainLabel(d, State::kMenuLabelLimit), thirty + QLatin1Char('e'));
    d.domainDescription = QString(36, QLatin1Char('m'));
    EXPECT_EQ(State::domainLabel(d, State::kMenuLabelLimit), QString(35, QLatin1Char('m')) + QStringLiteral("..."));
}

Domain namedDomain(const char* uuid, const char* name)
{
    Domain d;
    d.domainUuid = QString::fromLatin1(uuid);
    d.domainName = QString::fromLatin1(name);
    return d;
}

TEST(DomainConfigTest, CurrentDomainFallsBackToTheFirstAndNamesPickTheFirstMatch)
{
    // The id u-9 matches neither domain, so the first entry is taken. Reading the uuid afterwards
    // shows that the name and the uuid come from the same fallback domain.
    DomainConfig unknown({namedDomain("u-1", "acme"), namedDomain("u-2", "beta")}, QStringLiteral("u-9"));
    EXPECT_EQ(unknown.currentDomainName(), QStringLiteral("acme"));
    EXPECT_EQ(unknown.currentDomainUuid(), QStringLiteral("u-1")) << "the fallback becomes current";

    DomainConfig none({namedDomain("u-1", "acme")}, std::nullopt);
    EXPECT_EQ(none.currentDomain().domainUuid, QStringLiteral("u-1"));

    // Two domains share a name: the lookup by name stops at u-2 and cannot reach u-3. A name
    // without a match leaves the current domain alone instead of falling back to the first.
    DomainConfig twins({namedDomain("u-1", "acme"), namedDomain("u-2", "twin"), namedDomain("u-3", "twin")},
                       QStringLiteral("u-1"));
    twins.changeCurrentDomainByName(QStringLiteral("twin"));
    EXPECT_EQ(twins.currentDomainUuid(), QStringLiteral("u-2"));
    twins.changeCurrentDomainByName(QStringLiteral("TWIN"));
    EXPECT_EQ(twins.currentDomainUuid(), QStringLiteral("u-2")) << "names compare case-sensitively";
    twins.changeCurrentDomainByName(QStringLiteral("nowhere"));
    EXPECT_EQ(twins.currentDomainUuid(), QStringLiteral("u-2"));
}

TEST(DestinationRowsTest, MarksEveryRowWithTheChosenNumber)
{
    BusinessNumberConfig config;
    config.destinations = {Destination{QStringLiteral("a"), QStringLiteral("+1305")},
                           Destination{QStringLiteral("b"), QStringLiteral("+1786")},
                           Destination{QStringLiteral("c"), QStringLiteral("+1305")}};
    // Captures the config by reference and rebuilds the rows on each call, so changing
    // selectedNumber between calls is enough to test another case.
    const auto marks = [&] {
        std::vector<bool> out;
        for (const DestinationUIModel& row : DestinationUIModel::rowsOf(config)) out.push_back(row.selected);
        return out;
    };
    config.selectedNumber = QStringLiteral("+1305");
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, true})) << "two rows with the same number are both marked";
    // The single blank stands for "no favourite" as in the entry tests above; it equals none of
    // the numbers, so it marks nothing, just like an absent selection.
    config.selectedNumber = QStringLiteral(" ");
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false}));
    config.selectedNumber = std::nullopt;
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false}));
}

TEST(ExternalLinksTest, MailtoEncodesSubjectAndBody)
{
    // toEncoded() gives the bytes handed on, so the test sees the escapes themselves. Spaces must
    // become %20 and not a plus sign, which a mail program may show literally. In the second case
    // the percent sign is itself escaped to %25, and the inverted question mark becomes its two
    // UTF-8 bytes, %C2%BF.
    EXPECT_EQ(ExternalLinks::mailto(QStringLiteral("support@quorvix.example"), QStringLiteral("Contact Quorvix Support"),
                                    QStringLiteral("Hi Quorvix"))
                  .toEncoded(),
              QByteArray("mailto:support@quorvix.example?subject=Contact%20Quorvix%20Support&body=Hi%20Quorvix"));
    // Characters that would end a parameter or start another stay inside it.
    EXPECT_EQ(ExternalLinks::mailto(QStringLiteral("help@x.example"), QStringLiteral("a&b=c?"),
                                    QString::fromUtf8("¿Hola#1+2%?"))
                  .toEncoded(),
              QByteArray("mailto:help@x.example?subject=a%26b%3Dc%3F&body=%C2%BFHola%231%2B2%25%3F"));
    EXPECT_EQ(ExternalLinks::tel(QStringLiteral("+18005550100")).toEncoded(), QByteArray("tel:+18005550100"));
    EXPECT_EQ(ExternalLinks::sms(QStringLiteral("+18005550100")).toEncoded(), QByteArray("sms:+18005550100"));
}

} // namespace
