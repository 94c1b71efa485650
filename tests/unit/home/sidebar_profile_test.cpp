// The side bar's profile card: initials, name and e-mail, the line chip and
// the compact form.
#include "home_registry.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/home/desktop_sidebar_profile.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// With the e-mail left out, the field is assigned nullopt, so a test can have a user with no
// address at all.
User user(const QString& name, const QString& lastName, std::optional<QString> email = std::nullopt)
{
    User u;
    u.name = name;
    u.lastName = lastName;
    u.email = std::move(email);
    return u;
}

} // namespace

TEST(SidebarProfileTest, InitialsOfAFullName)
{
    // Initials come from the first and the last word, upper-cased: "ann maria lee" skips the
    // middle word and gives "AL". A single word gives one letter, wherever the blanks stand, and
    // blank or empty input gives "?". The last case starts with a character that takes four bytes
    // in UTF-8 and so two QChars; taking only the first QChar would cut it in half.
    const QList<QPair<QString, QString>> cases = {
        {"Ann Lee", "AL"},   {"ann maria lee", "AL"}, {"Prince ", "P"},  {" Lee", "L"},
        {" ", "?"},          {"", "?"},               {"  émile   zola  ", "ÉZ"},
        {QString::fromUtf8("\xF0\x9D\x90\x80lpha Beta"), QString::fromUtf8("\xF0\x9D\x90\x80") + "B"},
    };
    for (const auto& [name, initials] : cases) EXPECT_EQ(DesktopSidebarProfile::initials(name), initials) << name.toStdString();
}

// What the card shows for a user, no user, and the line states.
TEST(SidebarProfileTest, TheCardShowsTheUserAndTheLine)
{
    HomeRegistry registry;
    // The fake's answer has to be in place before the card is built, because the test never hands
    // a card its user afterwards.
    registry.services.users->user = Result<User>::error(AppError("No User"));
    DesktopSidebarProfile empty(false);
    EXPECT_EQ(empty.initialsText(), QStringLiteral("?"));
    EXPECT_EQ(empty.nameText(), QStringLiteral(u"\u2014"));
    EXPECT_EQ(empty.emailText(), QString());
    EXPECT_EQ(empty.chipText(), QString()) << "no chip before the first status";

    registry.services.users->user = Result<User>::success(user("Ann", "Lee", QStringLiteral("ann@acme.test")));
    DesktopSidebarProfile card(false);
    EXPECT_EQ(card.initialsText(), QStringLiteral("AL"));
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    struct Case {
        const char* name;
        QString label;
        bool voip;
        QString chip;
    };
    // Only a VoIP label gets the extension prefix, and it is trimmed first, so " 101 " reads the
    // same as "101" and three blanks leave no chip. A cellular label is shown as it is.
    const Case cases[] = {
        {"VoIP extension", "101", true, s.extension() + ": 101"},
        {"padded", " 101 ", true, s.extension() + ": 101"},
        {"spaces only", "   ", true, ""},
        {"cellular", "Cellular", false, "Cellular"},
        {"nothing", "", false, ""},
    };
    // One card goes through the cases in order, so "spaces only" also proves that the chip left by
    // "padded" is cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card.setLineStatus(DesktopSidebarProfile::LineStatus{c.label, c.voip, Qt::green});
        EXPECT_EQ(card.chipText(), c.chip);
        // The clickable area exists exactly when there is a chip to click.
        EXPECT_EQ(card.statusHitRect().isEmpty(), c.chip.isEmpty());
    }
}

// Compact: the tooltip joins the name and the chip; a click opens the
// status sheet only once a status exists.
TEST(SidebarProfileTest, TheCompactCardOpensTheStatusOnceItHasOne)
{
    HomeRegistry registry;
    registry.services.users->user = Result<User>::success(user("Ann", "Lee"));
    DesktopSidebarProfile card(true);
    card.show();
    int opened = 0;
    card.setOnStatusClicked([&] { ++opened; });
    EXPECT_EQ(card.tooltipText(), QStringLiteral("Ann Lee"));
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.rect().center());
    // The callback is already set here, so it is the lack of a status that keeps the click from
    // being reported.
    EXPECT_EQ(opened, 0);
    card.setLineStatus(DesktopSidebarProfile::LineStatus{QStringLiteral("101"), true, Qt::green});
    EXPECT_EQ(card.tooltipText(), QStringLiteral("Ann Lee\n") + CustomLocalizationsDelegate::stringsBase->extension() + ": 101");
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.rect().center());
    EXPECT_EQ(opened, 1);
    // Expanded, the click goes to the chip's own area instead of the card's centre, and the
    // callback set while compact still runs.
    card.setCompact(false);
    EXPECT_EQ(card.user()->name, QStringLiteral("Ann")) << "the same card keeps its user";
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.statusHitRect().center());
    EXPECT_EQ(opened, 2);
}
