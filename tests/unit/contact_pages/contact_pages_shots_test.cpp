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
#include "ui/base/desktop/desktop_format.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/contacts/call_contacts_page.h"
#include "ui/contacts/contact_detail_page.h"
#include "ui/contacts/contact_filter_bar.h"
#include "ui/contacts/contacts_desktop_page.h"
#include "ui/contacts/new_quorvix_contact_page.h"
#include "ui/contacts/number_info_page.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidgetAction>

#include <algorithm>
#include <cstdlib>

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

namespace {

// The rightmost column of `row` in `picture` that differs from the row's
// own background (its last column); -1 when none does.
int inkRight(const QImage& picture, const QRect& row)
{
    const QColor background = picture.pixelColor(row.right(), row.center().y());
    for (int x = row.right(); x >= row.left(); --x)
        for (int y = row.top(); y <= row.bottom(); ++y) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) > 60)
                return x;
        }
    return -1;
}

}  // namespace

// The filter menu of the Contacts page, whose button stands at the right end
// of the window, opens whole inside the window, in each language and theme:
// every choice reads in full, none cut at the window's edge. With
// QUORVIX_SHOTS_DIR set the window with its open menu is saved there to be
// looked at.
TEST(ContactPagesPictures, TheFilterMenuOpensWholeInsideTheWindow)
{
    const QString dir = qEnvironmentVariable("QUORVIX_SHOTS_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        for (const bool spanish : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(dark ? "dark" : "light", spanish ? "es" : "en").toStdString());
            lookAs(dark, spanish ? AppLocale::spanish() : AppLocale::english());
            ContactPagesRegistry registry;
            AppNavigator nav;
            ContactsDesktopPage* contacts = showContacts(registry, nav);
            // A window with room on its screen to its right, where a menu
            // opened at the button's left edge would run.
            const QRect screen = nav.screen()->availableGeometry();
            nav.setGeometry(QRect(screen.topLeft(), QSize(screen.width() - 120, std::min(screen.height(), 600))));
            settle();
            DesktopFilterMenuButton* button = contacts->body()->filterBar()->button();
            const QRect window(nav.mapToGlobal(QPoint(0, 0)), nav.size());
            ASSERT_LT(window.right(), screen.right());
            const QRect buttonArea(button->mapToGlobal(QPoint(0, 0)), button->size());
            ASSERT_GT(buttonArea.right(), window.right() - 120) << "the button stands at the window's right end";

            QTest::mouseClick(button, Qt::LeftButton);
            QMenu* menu = button->menu();
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
            settle();
            const QRect opened = menu->geometry();
            EXPECT_TRUE(window.contains(opened)) << "menu " << opened.x() << "," << opened.y() << " "
                                                  << opened.width() << "x" << opened.height() << " in window "
                                                  << window.x() << "," << window.y() << " " << window.width() << "x"
                                                  << window.height();
            EXPECT_GE(opened.top(), buttonArea.bottom()) << "under the button";

            // Each choice's words drawn in full, with the row's margin after them.
            const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
            const QStringList labels{desktopFilterLabel(s.businessContacts()), desktopFilterLabel(s.extensionsFilter())};
            const QImage picture = menu->grab().toImage();
            const QList<QAction*> actions = menu->actions();
            ASSERT_EQ(actions.size(), labels.size());
            for (int i = 0; i < labels.size(); ++i) {
                SCOPED_TRACE(labels[i].toStdString());
                const auto* action = qobject_cast<QWidgetAction*>(actions[i]);
                ASSERT_NE(action, nullptr);
                const QWidget* row = action->defaultWidget();
                const QRect rowArea(row->mapTo(menu, QPoint(0, 0)), row->size());
                EXPECT_TRUE(QRect(QPoint(0, 0), opened.size()).contains(rowArea));
                const int right = inkRight(picture, rowArea);
                const int words = QFontMetrics(DesktopUI::font(13, 400)).horizontalAdvance(labels[i]);
                // The words start after the check slot (22) from the row's
                // 12-pixel margin.
                EXPECT_GE(right - (rowArea.left() + 12 + 22), words - 4) << "the words are cut";
                EXPECT_LT(right, rowArea.right() - 4) << "the words run to the row's edge";
            }
            if (!dir.isEmpty()) {
                QImage shot = nav.grab().toImage();
                QPainter painter(&shot);
                painter.drawImage(opened.topLeft() - window.topLeft(), picture);
                painter.end();
                shot.save(QDir(dir).filePath(
                    QStringLiteral("contacts-filter-menu-%1-%2.png").arg(dark ? "dark" : "light", spanish ? "es" : "en")));
            }
            menu->close();
            settle();
        }
    }
    lookAs(false, AppLocale::english());
}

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
