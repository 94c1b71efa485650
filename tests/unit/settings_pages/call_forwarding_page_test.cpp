/*
 * Drives the call forwarding page as a user would: switch, number popup, Save, and closing the
 * page. A switch turned on only opens the popup; Save sends the record to the fake repository, and
 * the switch moves once release() delivers a success. A refusal leaves the popup open with its
 * number and shows the reason in a snackbar. Closing the page hands the caller true or false,
 * depending on whether something was saved. Tests reach the outcome through the shared records,
 * the repository's list of sent records and that result.
 */
#include "settings_pages_registry.h"
#include "support/current_strings.h"
#include "support/wait.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/call_forwarding/call_forwarding_page.h"
#include "ui/settings/call_forwarding/forwarding_number_sheet.h"
#include "ui/settings/settings_switch.h"
#include "ui/settings/settings_tap_row.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The number to forward to is taken as it comes, with or without dashes; an empty one means the
// popup has nothing to offer.
Destination voiceNumber(const QString& uuid, const QString& status, const QString& to)
{
    Destination d;
    d.destinationUuid = uuid;
    d.destinationNumber = QStringLiteral("3055550150");
    d.destinationForwardingStatus = status;
    d.ringGroupForwardDestination = to;
    return d;
}

class CallForwardingPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(1000, 760);
        caller = new QWidget();
        nav.push(caller);
        nav.show();
        records = std::make_shared<QList<Destination>>(
            QList<Destination>{voiceNumber(QStringLiteral("d1"), QStringLiteral("false"), QString()),
                               voiceNumber(QStringLiteral("d2"), QStringLiteral("true"), QStringLiteral("7865550177"))});
    }
    void TearDown() override
    {
        // The current toast is reached without naming a window, so one left over could be mistaken
        // for the next test's toast.
        AppToast::dismiss();
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }
    CallForwardingPage* open()
    {
        page = new CallForwardingPage(records);
        // The callback runs when the page closes and hands back its result.
        NavigationUtils::push(caller, page, [this](const QVariant& r) { result = r; });
        return page;
    }

    SettingsPagesRegistry registry;
    AppNavigator nav;
    QWidget* caller = nullptr;
    // Shared with the page, so a successful save can be read here. It has to be set before open().
    std::shared_ptr<QList<Destination>> records;
    CallForwardingPage* page = nullptr;
    // Empty until the page has closed, which keeps "not closed yet" apart from a result of false.
    std::optional<QVariant> result;
};

// Switching on opens the popup and leaves the switch off; closing the popup
// sends nothing. Save with a typed number sends it; the page closes with true.
TEST_F(CallForwardingPageTest, SwitchingOnAsksForTheNumberAndSaves)
{
    open();
    ASSERT_EQ(page->switches().size(), 2);
    EXPECT_FALSE(page->switches()[0]->isOn());
    EXPECT_TRUE(page->switches()[1]->isOn());

    page->switches()[0]->click();
    ASSERT_TRUE(page->sheet());
    EXPECT_FALSE(page->switches()[0]->isOn());
    page->sheet()->closeButton()->tap();
    // Closing the popup must not take the page with it.
    EXPECT_EQ(nav.top(), page);
    EXPECT_TRUE(registry.calls->forwardingSent.empty());

    page->switches()[0]->click();
    ForwardingNumberSheet* sheet = page->sheet();
    ASSERT_TRUE(sheet);
    // The first record has no forwarding number, so the popup opens empty and the first Save fails
    // on the required field.
    EXPECT_TRUE(sheet->field()->lineEdit()->text().isEmpty());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->field()->errorText(), s().requiredField()) << "nothing sent without a number";
    QTest::keyClicks(sheet->field()->lineEdit(), QStringLiteral("3055550188"));
    // Typing is masked: 3055550188 turns into 305-555-0188, and the number is sent in that form.
    EXPECT_EQ(sheet->field()->lineEdit()->text(), QStringLiteral("305-555-0188"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_EQ(registry.calls->forwardingSent.size(), 1u);
    EXPECT_EQ(registry.calls->forwardingSent[0].ringGroupForwardDestination, QStringLiteral("305-555-0188"));
    // The request has been sent but not answered; the switch and the record are checked only after
    // the answer arrives.
    registry.calls->release();
    EXPECT_TRUE(page->switches()[0]->isOn());
    ASSERT_TRUE(AppToast::current());
    EXPECT_EQ(AppToast::current()->message(), s().callForwardingExtraInfo());
    EXPECT_EQ((*records)[0].destinationForwardingStatus, QStringLiteral("true"));

    nav.maybePop();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    EXPECT_TRUE(result->toBool());
}

// A failed save puts the switch back, explains, and the page still closes
// with false; the popup stays with the number typed, and it is offered again.
TEST_F(CallForwardingPageTest, AFailedSaveIsRevertedAndExplained)
{
    registry.calls->forwardingAnswer = Result<bool>::error(AppError(QStringLiteral("Destination is locked")));
    open();
    page->switches()[0]->click();
    QTest::keyClicks(page->sheet()->field()->lineEdit(), QStringLiteral("3055550188"));
    QTest::mouseClick(page->sheet()->saveButton(), Qt::LeftButton);
    registry.calls->release();
    EXPECT_FALSE(page->switches()[0]->isOn());
    ASSERT_TRUE(SnackBarView::shownIn(&nav));
    EXPECT_EQ(SnackBarView::shownIn(&nav)->message(), QStringLiteral("Destination is locked"));
    EXPECT_FALSE(page->saved());
    ASSERT_TRUE(page->sheet());
    EXPECT_TRUE(page->sheet()->isVisible()) << "the popup stays";
    EXPECT_EQ(page->sheet()->field()->lineEdit()->text(), QStringLiteral("305-555-0188"));
    page->sheet()->closeButton()->tap();
    page->switches()[0]->click();
    // The refused number stays with the row and is offered again, now in the form used for a
    // stored number: 305-555-0188 comes back as (305) 555-0188.
    EXPECT_EQ(page->sheet()->field()->lineEdit()->text(), QStringLiteral("(305) 555-0188"));
    page->sheet()->closeButton()->tap();
    nav.maybePop();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    EXPECT_FALSE(result->toBool());
}

// The reason of a refused save runs along the window's bottom, where the
// popup sits: while it shows, Save and the note stay above it; once it has
// gone the popup is as before.
TEST_F(CallForwardingPageTest, ARefusalKeepsSaveAboveTheReason)
{
    registry.calls->forwardingAnswer = Result<bool>::error(AppError(QStringLiteral("Destination is locked")));
    open();
    page->switches()[0]->click();
    ASSERT_TRUE(page->sheet());
    QWidget* card = page->sheet()->parentWidget();
    // The card has to be in place before anything is measured, otherwise the heights below could
    // belong to a popup still opening.
    ASSERT_TRUE(waitUntil([&] { return card->geometry().bottom() < nav.height(); }, 3000)) << "the popup has opened";
    // The card's height before the reason shows, needed at the end to tell that it has returned to
    // it.
    const int closedHeight = card->height();
    const int fieldHeight = page->sheet()->field()->height();
    QTest::keyClicks(page->sheet()->field()->lineEdit(), QStringLiteral("3055550188"));
    QTest::mouseClick(page->sheet()->saveButton(), Qt::LeftButton);
    registry.calls->release();
    SnackBarView* notice = SnackBarView::shownIn(&nav);
    ASSERT_TRUE(notice);
    ASSERT_TRUE(page->sheet());
    // Gives a widget's rectangle in the navigator's coordinates, since the popup and the snackbar
    // have different parents and could not be compared directly.
    const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(&nav, QPoint(0, 0)), w->size()); };
    const QRect bar = inWindow(notice);
    // QRect::bottom() is the last row inside the rectangle, so a button with top 100 and height 50
    // ends at 149 and just clears a bar that begins at 150.
    EXPECT_TRUE(waitUntil([&] { return inWindow(page->sheet()->saveButton()).bottom() < bar.top(); }, 3000))
        << "Save at " << inWindow(page->sheet()->saveButton()).bottom() << ", the reason from " << bar.top();
    EXPECT_FALSE(inWindow(page->sheet()->field()).intersects(bar));
    // Room for the reason must not be won by shrinking the field.
    EXPECT_EQ(page->sheet()->field()->height(), fieldHeight)
        << "nothing squeezed: card " << card->height() << ", popup " << page->sheet()->height() << " for "
        << page->sheet()->sizeHint().height() << " (" << page->sheet()->heightForWidth(page->sheet()->width())
        << " for its width), the reason " << notice->height();

    notice->dismiss();
    // Waits for both, because the snackbar may be gone before the card has its old height again.
    EXPECT_TRUE(waitUntil([&] { return !SnackBarView::shownIn(&nav) && card->height() == closedHeight; }, 3000))
        << card->height() << " against " << closedHeight;
    page->sheet()->closeButton()->tap();
}

TEST_F(CallForwardingPageTest, NoNumbersShowAnEmptyPageThatReturnsFalse)
{
    // Has to come before open(), which passes the list to the page.
    records = nullptr;
    open();
    EXPECT_TRUE(page->switches().isEmpty());
    nav.maybePop();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    EXPECT_FALSE(result->toBool());
}

struct PasteCase {
    const char* clipboard;
    // Whether the clipboard text reaches the field. If not, the field stays empty and the toast
    // calls the number invalid.
    bool pasted;
    // Save then: none = saved, else the validator's text.
    std::optional<QString> saveError;
};

// The long press pastes only a US number, unmasked; Save then checks it as
// it checks a typed one.
TEST_F(CallForwardingPageTest, PasteIsCheckedLikeTyping)
{
    // The two rejected texts have to come first: they expect an empty field, and a refused save
    // leaves a number that the popup offers again. "+1 305 555 0188" shows that paste and Save
    // check differently: it is accepted into the field, but Save turns it down.
    const PasteCase cases[] = {
        {"call me maybe", false, s().requiredField()},
        {"555-01", false, s().requiredField()},
        {"+1 305 555 0188", true, s().invalidPhoneNumber()},
        {"(305) 555-0188", true, std::nullopt},
        {"3055550188", true, std::nullopt},
    };
    open();
    for (const PasteCase& c : cases) {
        // Leaves only this round's request to count.
        registry.calls->forwardingSent.clear();
        page->switches()[0]->click();
        ForwardingNumberSheet* sheet = page->sheet();
        ASSERT_TRUE(sheet) << c.clipboard;
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        sheet->pasteFromClipboard();
        ASSERT_TRUE(AppToast::current()) << c.clipboard;
        EXPECT_EQ(AppToast::current()->message(), c.pasted ? s().pasted() : s().invalidPhoneNumber()) << c.clipboard;
        // The text arrives exactly as copied, without the mask used for typing. It also replaces
        // what the field held, as in the last round, where the popup reopens after a refused
        // number.
        EXPECT_EQ(sheet->field()->lineEdit()->text(), c.pasted ? QString::fromUtf8(c.clipboard) : QString())
            << c.clipboard;
        // True means the number passed the check and was sent, not that it was stored; the answer
        // follows with release().
        const bool saved = sheet->save();
        EXPECT_EQ(saved, !c.saveError.has_value()) << c.clipboard;
        if (saved) {
            ASSERT_EQ(registry.calls->forwardingSent.size(), 1u) << c.clipboard;
            EXPECT_EQ(registry.calls->forwardingSent[0].ringGroupForwardDestination, QString::fromUtf8(c.clipboard));
            // Chosen before release() delivers it. A refusal keeps the switch off, so the next
            // round's click opens the popup again instead of switching forwarding off.
            registry.calls->forwardingAnswer = Result<bool>::success(false);
            registry.calls->release();
            // Refused: the popup stays with the number until the user closes it.
            ASSERT_EQ(page->sheet(), sheet) << c.clipboard;
            EXPECT_EQ(sheet->field()->lineEdit()->text(), QString::fromUtf8(c.clipboard)) << c.clipboard;
            sheet->closeButton()->tap();
        } else {
            EXPECT_EQ(sheet->field()->errorText(), c.saveError) << c.clipboard;
            sheet->closeButton()->tap();
        }
        EXPECT_EQ(nav.top(), page) << c.clipboard;
    }
}

}  // namespace
