/*
 * Drives the calling-mode page inside a real navigator, with its controllers built over in-memory
 * fakes, and checks what the user sees: switches, texts, locks and the pages behind the rows and
 * links. SetUp puts a plain widget at the bottom of the navigator and stores one business number
 * and an extension. A test adjusts the fakes first and then calls open(), which pushes the page
 * and delivers the queued answers. A later tap may queue new answers, which the test has to
 * release itself.
 */
#include "settings_pages_registry.h"
#include "support/current_strings.h"
#include "support/wait.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/calling_mode/calling_details_cellular_page.h"
#include "ui/settings/calling_mode/calling_details_voip_page.h"
#include "ui/settings/calling_mode/calling_mode_page.h"
#include "ui/settings/change_business_number_page.h"
#include "ui/settings/destination_picker_view.h"
#include "ui/settings/settings_switch.h"
#include "ui/settings/settings_tap_row.h"
#include "ui/verification_number/verification_number_page.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class CallingModePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(1000, 760);
        caller = new QWidget();
        // The page needs something beneath it: the push in open() starts from this widget, and
        // popping the page leads back to it.
        nav.push(caller);
        nav.show();
        Destination main;
        main.destinationUuid = QStringLiteral("d1");
        main.destinationNumber = QStringLiteral("3055550111");
        registry.calls->voiceDestinations = Result<QList<Destination>>::success({main});
        registry.calls->defaultNumber = Result<std::optional<Destination>>::success(main);
        registry.calls->extension = SettingsCallRepository::ownExtension();
    }
    void TearDown() override
    {
        // A refused switch leaves a notice over nav. The fixture's members are destroyed after
        // TearDown, so the notice is dismissed while nav still exists.
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }
    CallingModePage* open()
    {
        auto* page = new CallingModePage();
        NavigationUtils::push(caller, page);
        // Delivers the extension and the destinations asked for on opening, so the page is
        // returned with its texts filled in.
        registry.calls->release();
        return page;
    }

    // Declared before nav on purpose of lifetime: members are destroyed in reverse order, so the
    // fakes are still there while the navigator goes away.
    SettingsPagesRegistry registry;
    AppNavigator nav;
    QWidget* caller = nullptr;
};

// Opening reads both switches, the extension, the mobile number and, with
// the call role, the business number; the rows take a chevron and open
// their pages.
TEST_F(CallingModePageTest, OpeningShowsTheStoredModeAndTheNumbers)
{
    registry.configs->sip = true;
    registry.calls->sim =
        Result<std::optional<SimPhoneNumber>>::success(SimPhoneNumber{QStringLiteral("3055550100"), false});
    // A second destination gives the picker something to change to. The stored default stays d1,
    // so row 0 starts selected and index 1 is d2.
    Destination second;
    second.destinationUuid = QStringLiteral("d2");
    second.destinationNumber = QStringLiteral("3055550122");
    registry.calls->voiceDestinations =
        Result<QList<Destination>>::success({registry.calls->voiceDestinations.value().first(), second});
    CallingModePage* page = open();
    EXPECT_TRUE(page->voipSwitch()->isOn());
    EXPECT_FALSE(page->cellularSwitch()->isOn());
    EXPECT_EQ(page->extensionText()->text(), s().extAbbr() + QStringLiteral(": 1001 - Front Desk"));
    // One computation of the roles serves the whole opening, not one for each row.
    EXPECT_EQ(registry.access->computations, 1);
    EXPECT_FALSE(page->rowsLocked());
    EXPECT_TRUE(page->businessRow()->isVisibleTo(page));
    EXPECT_EQ(page->businessNumberText()->text(), QStringLiteral("(305) 555-0111"));
    EXPECT_EQ(page->mobileNumberText()->text(), QStringLiteral("(305) 555-0100"));
    // The stored number has its verified flag off, which is what brings up the note beside it.
    EXPECT_EQ(page->mobileNoteText()->text(),
              QStringLiteral("(") + s().numberRequireVerification() + QStringLiteral(")"));

    // The business-number row opens the real picker over this page; a pick
    // stored there closes it and the row shows the number now stored.
    page->businessRow()->tap();
    auto* picker = qobject_cast<ChangeBusinessNumberPage*>(nav.top());
    ASSERT_TRUE(picker);
    // The rows are there without another release(). Stopping here on a wrong count protects the
    // indexing below.
    ASSERT_EQ(picker->picker()->rows().size(), 2);
    EXPECT_TRUE(picker->picker()->rows()[0].selected);
    picker->picker()->pick(1);
    // The picker may close later than pick() returns, so the test waits until the page is on top
    // again.
    ASSERT_TRUE(waitUntil([&] { return nav.top() == page; }, 3000));
    // The fake keeps a saved destination as its default, and both pages use the same repository,
    // which is how the pick reaches the row.
    ASSERT_TRUE(registry.calls->defaultNumber.value());
    EXPECT_EQ(registry.calls->defaultNumber.value()->destinationUuid, QStringLiteral("d2"));
    EXPECT_EQ(page->businessNumberText()->text(), QStringLiteral("(305) 555-0122"));

    page->mobileRow()->tap();
    EXPECT_TRUE(qobject_cast<VerificationNumberPage*>(nav.top()));
}

// Without the call role both rows show a lock and do nothing; the business
// number is not even asked for.
TEST_F(CallingModePageTest, WithoutTheCallRoleTheRowsAreLocked)
{
    // Set before open(), because the roles are computed as the page opens.
    registry.access->call = false;
    CallingModePage* page = open();
    EXPECT_TRUE(page->rowsLocked());
    EXPECT_FALSE(page->businessRow()->isVisibleTo(page));
    EXPECT_FALSE(page->mobileRow()->tappable());
    // The tap is made all the same, to show that a locked row opens nothing.
    page->mobileRow()->tap();
    EXPECT_EQ(nav.top(), page);
    EXPECT_FALSE(page->mobileNumberText()->isVisibleTo(page));
}

// A switch asked to change shows the stored outcome, and a refusal the reason.
TEST_F(CallingModePageTest, SwitchesFollowWhatIsStored)
{
    CallingModePage* page = open();
    // The fixture has an extension but no mobile number, so cellular is refused for the missing
    // number, and at once, without a release().
    page->cellularSwitch()->click();
    EXPECT_FALSE(page->cellularSwitch()->isOn());
    ASSERT_TRUE(SnackBarView::shownIn(&nav));
    EXPECT_EQ(SnackBarView::shownIn(&nav)->message(), s().mobileNumberRequiredForCellular());

    // Switching VoIP on asks for the extension, and that answer waits in the queue, so nothing is
    // stored or registered before release().
    page->voipSwitch()->click();
    EXPECT_FALSE(page->voipSwitch()->isOn()) << "not before the extension is known";
    registry.calls->release();
    EXPECT_TRUE(page->voipSwitch()->isOn());
    EXPECT_TRUE(registry.configs->sip);
    EXPECT_EQ(registry.sip->registers, 1);
}

// The switches as the stored flags give them: cellular wins over VoIP when
// older data holds both; neither stored shows both off.
TEST_F(CallingModePageTest, TheSwitchesShowTheStoredMode)
{
    const struct {
        bool sip, disa;
        bool voipOn, cellularOn;
    } cases[] = {{false, false, false, false}, {true, false, true, false}, {false, true, false, true},
                 {true, true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sip " << c.sip << ", disa " << c.disa);
        registry.configs->sip = c.sip;
        registry.configs->disa = c.disa;
        CallingModePage* page = open();
        EXPECT_EQ(page->voipSwitch()->isOn(), c.voipOn);
        EXPECT_EQ(page->cellularSwitch()->isOn(), c.cellularOn);
        // Closes this page so that the next round starts from caller again and opens a page that
        // reads the new flags.
        NavigationUtils::pop(page);
    }
}

TEST_F(CallingModePageTest, DetailsLinksOpenTheExplanations)
{
    CallingModePage* page = open();
    page->voipDetailsLink()->tap();
    EXPECT_TRUE(qobject_cast<CallingDetailsVoIPPage*>(nav.top()));
    // Goes back to the page, so that the second link is tapped from the same place as the first.
    nav.pop();
    page->cellularDetailsLink()->tap();
    EXPECT_TRUE(qobject_cast<CallingDetailsCellularPage*>(nav.top()));
}

}  // namespace
