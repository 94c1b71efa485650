/*
 * Types into a search field with synthetic key events and moves time by hand, so the moment a
 * search runs can be checked to the millisecond without waiting. Typed text passes from the field
 * into the controller, and once the delay has run out the search callback reads it back from
 * there. The tests share a fixture holding the clock, the controller, the recorded searches and
 * the widget. The last test builds a widget without a controller, where the field alone decides.
 */
#include "ui/base/list/filter_widget.h"

#include "support/manual_timer.h"
#include "ui/base/input/text_editing_controller.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class FilterWidgetTest : public ::testing::Test {
protected:
    // The callback reads the controller when it runs, so searches holds the text at that moment
    // and not the text that scheduled the search.
    FilterWidgetTest()
        : filter(&controller, [this] { searches.push_back(controller.text()); }, QStringLiteral("Search..."),
                 [] { return QFuture<void>(); }, nullptr,
                 std::make_unique<ActionDelay>(FilterWidget::kDelayMs, std::make_unique<ManualOneShotTimer>(clock)))
    {
        filter.show();
    }

    // Types one character at the end, as the keyboard does.
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c) QTest::keyClick(filter.searchField(), *c);
    }
    void backspace(int times)
    {
        for (int i = 0; i < times; ++i) QTest::keyClick(filter.searchField(), Qt::Key_Backspace);
    }

    // The clock, controller and searches stand before filter because members are built in this
    // order and filter's initializer uses them.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TextEditingController controller;
    std::vector<QString> searches;
    FilterWidget filter;
};

TEST_F(FilterWidgetTest, SearchesOnlyAfterThreeCharactersAndQuiet)
{
    // One and two characters schedule nothing, even after twice the delay, though the controller
    // already has them.
    type("a");
    clock->advance(1000);
    type("b");
    clock->advance(1000);
    EXPECT_TRUE(searches.empty());
    EXPECT_EQ(controller.text(), QStringLiteral("ab"));

    type("c");
    // 499 + 1 makes 500 ms, so the two steps pin both sides of the delay.
    clock->advance(499);
    EXPECT_TRUE(searches.empty());
    clock->advance(1);
    EXPECT_EQ(searches, std::vector<QString>{QStringLiteral("abc")});
}

TEST_F(FilterWidgetTest, QuickTypingGivesOneSearch)
{
    // Each addition restarts the delay: "c" at 0, "d" at 200 and "e" at 400 give one search at
    // 900.
    type("abc");
    clock->advance(200);
    type("d");
    clock->advance(200);
    type("e");
    clock->advance(499);
    EXPECT_TRUE(searches.empty());
    clock->advance(1);
    EXPECT_EQ(searches, std::vector<QString>{QStringLiteral("abcde")});
    clock->advance(2000);
    EXPECT_EQ(searches.size(), 1u);
}

TEST_F(FilterWidgetTest, DeletingToTwoKeepsThePendingSearchAndClearingSearchesEmpty)
{
    type("abc");
    clock->advance(100);
    // Deleting down to two characters neither cancels nor restarts the delay: 100 + 400 reaches
    // the 500 ms counted from "c".
    backspace(1);
    clock->advance(400);
    // The search scheduled by "abc" runs with what the field holds then.
    EXPECT_EQ(searches, std::vector<QString>{QStringLiteral("ab")});

    backspace(2);
    EXPECT_EQ(searches.size(), 1u);
    clock->advance(500);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(searches, (std::vector<QString>{QStringLiteral("ab"), QString()}));
}

TEST_F(FilterWidgetTest, ClearButtonFollowsTheTextAndSearchesAtOnce)
{
    EXPECT_TRUE(filter.clearButton()->isHidden());
    type("a");
    EXPECT_TRUE(filter.hasText());
    EXPECT_FALSE(filter.clearButton()->isHidden());

    // Four characters leave a delayed search pending, while the click searches at once with the
    // emptied text.
    type("bcd");
    filter.clearButton()->click();
    EXPECT_EQ(searches, std::vector<QString>{QString()});
    EXPECT_TRUE(filter.searchField()->text().isEmpty());
    EXPECT_TRUE(filter.clearButton()->isHidden());
    // The search still pending from typing runs as well.
    clock->advance(500);
    EXPECT_EQ(searches.size(), 2u);

    // Emptied by the page: the clear button goes too, without a search.
    controller.setText(QStringLiteral("xy"));
    EXPECT_FALSE(filter.clearButton()->isHidden());
    controller.clear();
    EXPECT_TRUE(filter.clearButton()->isHidden());
    // Text set or cleared through the controller starts no delay, so a long wait leaves the count
    // at 2.
    clock->advance(1000);
    EXPECT_EQ(searches.size(), 2u);
}

TEST(FilterWidgetWithoutControllerTest, ClearButtonFollowsTheField)
{
    int searches = 0;
    // No delay object is passed here; a single "a" is too short to schedule a search, so the one
    // counted comes from the click.
    FilterWidget filter(nullptr, [&searches] { ++searches; }, QStringLiteral("Search..."), [] { return QFuture<void>(); });
    filter.show();
    EXPECT_TRUE(filter.clearButton()->isHidden());
    QTest::keyClick(filter.searchField(), 'a');
    EXPECT_TRUE(filter.hasText());
    EXPECT_FALSE(filter.clearButton()->isHidden());
    filter.clearButton()->click();
    EXPECT_EQ(searches, 1);
    EXPECT_FALSE(filter.hasText());
    EXPECT_TRUE(filter.clearButton()->isHidden());
}

} // namespace
