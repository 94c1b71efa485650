// The banner of a service that cannot be reached, against a service of the
// test's own stopped and started again: it comes once the connectivity
// checks go unanswered, stays for as long as they do, goes as soon as one
// answers, and comes again at the next outage; over the settings page it
// takes its own room above the profile card.
#include "service_return_fixture.h"

#include "res/strings/custom_localizations_delegate.h"

#include "ui/home/home_tab.h"
#include "ui/home/service_banner.h"
#include "ui/settings/settings_header.h"
#include "ui/settings/settings_page.h"

namespace {

bool bannerShown(HomePage* home)
{
    return !home->serviceBanner()->isHidden();
}

TEST_F(ServiceReturnTest, TheBannerStaysWhileTheServiceCannotBeReachedAndGoesWhenItAnswers)
{
    ASSERT_TRUE(startService(false));
    ASSERT_TRUE(signIn());
    openHome();
    home->onPageSelected(static_cast<int>(HomeTab::settings));
    auto* settings = qobject_cast<SettingsPage*>(home->pageAt(static_cast<int>(HomeTab::settings)));
    ASSERT_NE(settings, nullptr);
    // The first sample after the start is not published; the second is.
    ASSERT_TRUE(sample());
    ASSERT_TRUE(sample());
    EXPECT_FALSE(bannerShown(home));

    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE(outage);
        service->stop();
        // A single unanswered sample between answered ones is not published.
        ASSERT_TRUE(sample());
        EXPECT_FALSE(bannerShown(home));
        ASSERT_TRUE(sample());
        ASSERT_TRUE(bannerShown(home));
        // Over the settings page, in room of its own: the profile card lies
        // wholly below it.
        const auto banner = [&] {
            return QRect(home->serviceBanner()->mapTo(&navigator, QPoint(0, 0)), home->serviceBanner()->size());
        };
        const auto card = [&] {
            return QRect(settings->header()->mapTo(&navigator, QPoint(0, 0)), settings->header()->size());
        };
        EXPECT_TRUE(waitUntil([&] { return banner().height() > 0 && card().top() >= banner().bottom(); }))
            << "the banner covers the profile card";
        EXPECT_EQ(home->serviceBanner()->text(), CustomLocalizationsDelegate::stringsBase->serviceUnreachableForCalls());
        // Minutes of further unanswered samples: it stays.
        for (int more = 0; more < 12; ++more) {
            ASSERT_TRUE(sample());
            ASSERT_TRUE(bannerShown(home)) << "gone after " << more + 1 << " more samples";
        }
        ASSERT_TRUE(restartService());
        ASSERT_TRUE(sample());
        EXPECT_FALSE(bannerShown(home)) << "still there after the service answered";
    }
}

}  // namespace
