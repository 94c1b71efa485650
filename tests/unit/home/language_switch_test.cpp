// A language switched while pages are already built: every text they show
// follows it, as QuorvixApp::retextAllViews hands the change to each window.
#include "home_registry.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_en.h"
#include "res/strings/strings_es.h"
#include "support/shown_texts.h"
#include "support/wait.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/contacts/contacts_desktop_page.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The English texts that read otherwise in Spanish, in lower case: views may
// show a text in sentence case.
QSet<QString> englishOnlyTexts()
{
    const StringsEn english;
    const StringsEs spanish;
    QSet<QString> spanishTexts;
    for (std::size_t k = 0; k < kStringTextKeyCount; ++k) spanishTexts << spanish.text(StringKey(k)).toLower();
    QSet<QString> out;
    for (std::size_t k = 0; k < kStringTextKeyCount; ++k) {
        const QString text = english.text(StringKey(k)).toLower();
        if (!text.isEmpty() && !spanishTexts.contains(text)) out << text;
    }
    return out;
}

TEST(LanguageSwitch, TheContactsPageFollowsIt)
{
    HomeRegistry registry;
    registry.services.access->call = true;
    registry.services.access->texting = true;
    CustomLocalizationsDelegate().load(AppLocale::english());
    AppNavigator nav;
    nav.resize(1400, 800);
    auto* contacts = new ContactsDesktopPage();
    nav.push(contacts);
    nav.show();
    settle();
    const QStringList before = shownTexts(contacts);
    ASSERT_TRUE(before.contains(QStringLiteral("New contact"))) << before.join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(before.contains(QStringLiteral("Search...")));

    CustomLocalizationsDelegate().load(AppLocale::spanish());
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&nav, &change);
    const QSet<QString> englishOnly = englishOnlyTexts();
    QStringList stale;
    for (const QString& text : shownTexts(contacts))
        if (englishOnly.contains(text.toLower())) stale << text;
    CustomLocalizationsDelegate().load(AppLocale::english());
    EXPECT_TRUE(stale.isEmpty()) << stale.join(QStringLiteral(" | ")).toStdString();
    nav.close();
}

}  // namespace
