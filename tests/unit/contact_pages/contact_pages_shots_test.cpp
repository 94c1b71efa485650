#include "contact_pages_fakes.h"

#include "domain/models/history_call_model.h"
#include "domain/models/history_message_model.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/toolkit_localizations.h"
#include "res/theme/animated_app_theme.h"
#include "support/save_shot.h"
#include "support/shown_texts.h"
#include "support/wait.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/base/desktop/desktop_filter_menu_button.h"
#include "ui/contacts/call_contacts_page.h"
#include "ui/contacts/contact_detail_page.h"
#include "ui/contacts/contact_filter_bar.h"
#include "ui/contacts/contacts_desktop_page.h"
#include "ui/contacts/new_quorvix_contact_page.h"
#include "ui/contacts/number_info_page.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QList<QuorvixContact> someContacts()
{
    QList<QuorvixContact> out{threePhoneContact()};
    for (int i = 0; i < 12; ++i) {
        QuorvixContact c;
        c.contactUuid = QStringLiteral("c-%1").arg(i);
        c.contactNameGiven = QStringLiteral("Person %1").arg(i);
        c.contactNameFamily = QStringLiteral("Example");
        if (i % 3) c.contactEmail = QStringLiteral("person%1@example.com").arg(i);
        if (i % 4) c.phones = {PhoneNumber{std::nullopt, QStringLiteral("+1305555%1").arg(1000 + i)}};
        out.append(c);
    }
    return out;
}

ContactHistoryRepository::History someHistory()
{
    auto recorded = std::make_shared<HistoryCallModel>();
    recorded->uuid = QStringLiteral("h-1");
    recorded->date = QDateTime::currentDateTime().addSecs(-3600);
    recorded->destinationDescription = QStringLiteral("Main line");
    recorded->extension = QStringLiteral("101");
    recorded->extensionEffectiveCallerIdName = QStringLiteral("Front desk");
    recorded->callDuration = 184;
    recorded->callRecordPath = QStringLiteral("/rec/1.mp3");
    auto missed = std::make_shared<HistoryCallModel>();
    missed->date = QDateTime::currentDateTime().addDays(-2);
    missed->destinationDescription = QStringLiteral("Main line");
    missed->callMissed = true;
    auto text = std::make_shared<HistoryMessageModel>();
    text->date = QDateTime::currentDateTime().addDays(-3);
    text->destinationDescription = QStringLiteral("Sales");
    text->destinationNumber = QStringLiteral("3055550101");
    text->messageStatusId = QStringLiteral("3");
    text->messageText = QStringLiteral("See you at five.");
    text->userEmail = QStringLiteral("agent@example.com");
    text->userName = QStringLiteral("Sam");
    text->userLastname = QStringLiteral("Agent");
    // Entries that name less: an extension without its name, a call and a
    // message that name nobody.
    auto bareExtension = std::make_shared<HistoryCallModel>();
    bareExtension->date = QDateTime::currentDateTime().addDays(-4);
    bareExtension->extension = QStringLiteral("1001");
    bareExtension->callDirection = QStringLiteral("outbound");
    bareExtension->callDuration = 42;
    auto nobody = std::make_shared<HistoryCallModel>();
    nobody->date = QDateTime::currentDateTime().addDays(-5);
    nobody->callDirection = QStringLiteral("inbound");
    nobody->callDuration = 10;
    auto bareText = std::make_shared<HistoryMessageModel>();
    bareText->date = QDateTime::currentDateTime().addDays(-6);
    bareText->destinationNumber = QStringLiteral("+12125550100");
    return {recorded, missed, text, bareExtension, nobody, bareText};
}

// Puts a theme and a language in force, as the application does.
void lookAs(bool dark, const AppLocale& locale)
{
    AnimatedAppTheme::instance().setMode(dark ? ThemeMode::dark : ThemeMode::light, false);
    CustomLocalizationsDelegate().load(locale);
    ToolkitLocalizations::load(locale);
}

// The Contacts page in a window over the registry's sample contacts.
ContactsDesktopPage* showContacts(ContactPagesRegistry& registry, AppNavigator& nav)
{
    nav.resize(1100, 760);
    auto* contacts = new ContactsDesktopPage();
    nav.push(contacts);
    nav.show();
    registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::success(someContacts()));
    spinFor(50);
    return contacts;
}

// The texts `root` shows, in a fixed order.
QStringList sortedTexts(QWidget* root)
{
    QStringList texts = shownTexts(root);
    texts.sort();
    return texts;
}

// The Contacts page built in one language and switched to the other (as the
// language entry of Settings does), in both themes, shows every text of the
// page as it is built in the new language, and draws the same picture. With
// QUORVIX_SHOTS_DIR set the pictures are saved there to be looked at.
TEST(ContactPagesPictures, TheContactsPageAfterALanguageSwitch)
{
    const QString dir = qEnvironmentVariable("QUORVIX_SHOTS_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        for (const bool toSpanish : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 to %2").arg(dark ? "dark" : "light", toSpanish ? "es" : "en").toStdString());
            const AppLocale from = toSpanish ? AppLocale::english() : AppLocale::spanish();
            const AppLocale to = toSpanish ? AppLocale::spanish() : AppLocale::english();
            // What the page shows when it is built in the new language.
            lookAs(dark, to);
            QStringList expected;
            QImage expectedPicture;
            {
                ContactPagesRegistry registry;
                AppNavigator nav;
                expected = sortedTexts(showContacts(registry, nav));
                settle();
                expectedPicture = nav.grab().toImage();
            }
            lookAs(dark, from);
            ContactPagesRegistry registry;
            AppNavigator nav;
            ContactsDesktopPage* contacts = showContacts(registry, nav);
            ASSERT_NE(sortedTexts(contacts), expected) << "built in the other language first";
            lookAs(dark, to);
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(&nav, &change);
            EXPECT_TRUE(waitUntil([&] { return sortedTexts(contacts) == expected; }))
                << sortedTexts(contacts).join(QStringLiteral(" | ")).toStdString() << "\ninstead of\n"
                << expected.join(QStringLiteral(" | ")).toStdString();
            QImage picture;
            EXPECT_TRUE(waitUntil([&] { return (picture = nav.grab().toImage()) == expectedPicture; }))
                << "the switched page draws otherwise than one built in the language";
            if (!dir.isEmpty())
                picture.save(QDir(dir).filePath(QStringLiteral("contacts-switched-%1-%2.png")
                                                    .arg(dark ? "dark" : "light", toSpanish ? "es" : "en")));
        }
    }
    lookAs(false, AppLocale::english());
}

}  // namespace

// Every contact screen draws in both themes and both languages. With
// QUORVIX_SHOTS_DIR set the pictures are saved there to be looked at.
TEST(ContactPagesPictures, EveryScreenDrawsInBothThemesAndLanguages)
{
    const QString dir = qEnvironmentVariable("QUORVIX_SHOTS_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        for (const bool spanish : {false, true}) {
            const QString suffix = QStringLiteral("%1-%2").arg(dark ? "dark" : "light", spanish ? "es" : "en");
            lookAs(dark, spanish ? AppLocale::spanish() : AppLocale::english());

            ContactPagesRegistry registry;
            registry.calls->extensions = {
                Extension{QStringLiteral("e1"), QStringLiteral("101"), std::nullopt, QStringLiteral("Front desk")},
                Extension{QStringLiteral("e2"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana Demo")},
                Extension{QStringLiteral("e3"), QStringLiteral("1003"), std::nullopt, QStringLiteral("1003")}};
            AppNavigator nav;
            ContactsDesktopPage* contacts = showContacts(registry, nav);
            auto shoot = [&](const QString& name) {
                const QImage picture = nav.grab().toImage();
                EXPECT_GT(shotColourCount(picture), 20) << name.toStdString();
                if (!dir.isEmpty()) picture.save(QDir(dir).filePath(name + QStringLiteral("-") + suffix + ".png"));
            };
            shoot(QStringLiteral("contacts"));
            // The extensions list.
            contacts->body()->filterBar()->button()->choose(1);
            spinFor(100);
            shoot(QStringLiteral("extensions"));
            contacts->body()->filterBar()->button()->choose(0);
            spinFor(100);

            NumberInfoPage::Arguments args;
            args.phoneNumber = QStringLiteral("+13055550101");
            args.contact = BaseContact(threePhoneContact());
            auto* history = new NumberInfoPage(args);
            NavigationUtils::push(contacts, history);
            ASSERT_FALSE(registry.history->requests.empty());
            registry.history->requests.front().answer(Result<ContactHistoryRepository::History>::success(someHistory()));
            // The second row expanded, as a click leaves it.
            history->tapRow(2);
            spinFor(800);
            shoot(QStringLiteral("history"));
            NavigationUtils::pop(history);
            spinFor(800);

            NavigationUtils::push(contacts, new ContactDetailPage(BaseContact(threePhoneContact())));
            spinFor(800);
            shoot(QStringLiteral("detail"));
            nav.top()->close();
            spinFor(800);

            NavigationUtils::push(contacts, new NewQuorvixContactPage(QStringLiteral("3055550101"),
                                                                      QStringLiteral("Ana María López")));
            spinFor(800);
            shoot(QStringLiteral("new-contact"));
        }
    }
    lookAs(false, AppLocale::english());
}
