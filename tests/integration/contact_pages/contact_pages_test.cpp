// The contact screens as a user meets them, against the local test service:
// the real pages, controllers and repositories of the production registry,
// signed in as the demo account.
#include "access/access_manager.h"
#include "data/network/network_status_handler.h"
#include "data/secure/secure_store.h"
#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "platform/core/platform_services.h"
#include "support/fakes/fake_network_status_handler.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/contacts/business_contacts_table_desktop.h"
#include "ui/contacts/call_contacts_page.h"
#include "ui/contacts/contact_detail_page.h"
#include "ui/contacts/contacts_desktop_page.h"
#include "ui/contacts/history_row_widget.h"
#include "ui/contacts/new_quorvix_contact_page.h"
#include "ui/contacts/number_info_page.h"
#include "ui/contacts/quorvix_contact_form_view.h"
#include "ui/contacts/update_quorvix_contact_page.h"

#include <QLineEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr int kNetworkMs = 20000;

// Ten digits no other test run uses.
QString freshNumber()
{
    return QStringLiteral("646%1").arg(QRandomGenerator::global()->bounded(1000000, 9999999));
}

// Takes a test's own contact off the shared local service again, so the
// seeded pages other tests count stay as seeded. Runs when it goes out of
// scope, also after a failed assertion.
struct ServiceContactRemoval {
    QString number;
    ~ServiceContactRemoval()
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(qEnvironmentVariable("QUORVIX_TEST_SERVICE_URL") +
                                     QStringLiteral("/_test/contacts/remove")));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = tls.caCertificates();
        cas << QSslCertificate::fromPath(qEnvironmentVariable("QUORVIX_TEST_CA_CERT"));
        tls.setCaCertificates(cas);
        request.setSslConfiguration(tls);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply =
            manager.post(request, QJsonDocument(QJsonObject{{QStringLiteral("number"), number}}).toJson());
        waitUntil([&] { return reply->isFinished(); }, kNetworkMs);
        EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
        delete reply;
    }
};

class ContactPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"QUORVIX_TEST_SERVICE_URL", "QUORVIX_CONFIG"}) {
            if (qEnvironmentVariableIsEmpty(v))
                GTEST_FAIL() << v << " is not set: run the tests through tests/peers/with-peers (scripts/test)";
        }
        registry = std::make_unique<RegistryScope>(true);
        Injector& injector = registry->injector();
        auto prefs = std::make_shared<FakePreferences>();
        PlatformServices services;
        services.preferences = prefs;
        PlatformServices::install(services);
        SecureStore::setInstanceForTesting(
            std::make_shared<SecureStore>(std::make_shared<InMemorySecureStoreBackend>(), prefs));
        // Online, whatever the machine's own connection says.
        injector.replaceSingletonForTesting<NetworkStatusHandler>(
            [](Injector&) { return std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::ethernet); });
        auto users = injector.getDependency<UserRepository>();
        std::optional<Result<LoginModel>> login;
        users->login(QStringLiteral("demo@quorvix.test"), QStringLiteral("Demo-Passw0rd"),
                     [&](Result<LoginModel> r) { login = std::move(r); });
        ASSERT_TRUE(waitUntil([&] { return login.has_value(); }, kNetworkMs));
        ASSERT_TRUE(login->isSuccess());
        injector.getDependency<AccessManager>()->determinateAppAccess();
        nav = std::make_unique<AppNavigator>();
        nav->resize(1200, 800);
        nav->show();
    }

    void TearDown() override
    {
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registry.reset();
        SecureStore::setInstanceForTesting(nullptr);
        PlatformServices::install({});
    }

    template <class Page>
    Page* waitForTop()
    {
        Page* found = nullptr;
        waitUntil([&] { return (found = qobject_cast<Page*>(nav->top())) != nullptr; }, 5000);
        return found;
    }

    int rowsOf(CallContactsPage* body) const { return body->businessTable()->list()->model()->rowCount(); }
    // Whether the table shows one row only, named `name`.
    bool onlyRow(CallContactsPage* body, const QString& name) const
    {
        return rowsOf(body) == 1 && body->businessTable()->list()->model()->index(0, 0).data().toString() == name;
    }

    // Creates "`given` Tester" with `number` from the toolbar of `page` (once
    // its first page is shown) and searches the number until the table
    // shows that one contact.
    void createAndFind(ContactsDesktopPage* page, const QString& number, const QString& given)
    {
        CallContactsPage* body = page->body();
        ASSERT_TRUE(waitUntil([&] { return rowsOf(body) > 0; }, kNetworkMs));
        page->newContact();
        auto* form = waitForTop<NewQuorvixContactPage>();
        ASSERT_NE(form, nullptr);
        QTest::keyClicks(form->form()->phoneField()->lineEdit(), number);
        QTest::keyClicks(form->form()->firstNameField()->lineEdit(), given);
        QTest::keyClicks(form->form()->lastNameField()->lineEdit(), QStringLiteral("Tester"));
        form->form()->submit();
        ASSERT_TRUE(waitUntil([&] { return nav->top() == page; }, kNetworkMs));
        body->searchText()->setText(number);
        body->applyFilter();
        ASSERT_TRUE(waitUntil([&] { return onlyRow(body, given + QStringLiteral(" Tester")); }, kNetworkMs));
    }

    std::unique_ptr<RegistryScope> registry;
    std::unique_ptr<AppNavigator> nav;
};

}  // namespace

// A new contact is created from the toolbar, found by searching its number,
// and edited from its row; the table shows the new name.
TEST_F(ContactPagesTest, CreateSearchAndEditAContact)
{
    auto* page = new ContactsDesktopPage();
    nav->push(page);
    CallContactsPage* body = page->body();
    const QString number = freshNumber();
    const ServiceContactRemoval removal{number};
    createAndFind(page, number, QStringLiteral("Zoe"));
    if (HasFatalFailure()) return;

    // The row's own contact, as the edit button hands it.
    body->businessTable()->list()->clickButton(0, BusinessContactsTableDesktop::editButton);
    auto* edit = waitForTop<UpdateQuorvixContactPage>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->form()->phoneField()->lineEdit()->text(), QStringLiteral("(%1) %2-%3")
                                                                   .arg(number.left(3), number.mid(3, 3), number.mid(6)));
    QLineEdit* first = edit->form()->firstNameField()->lineEdit();
    first->selectAll();
    QTest::keyClicks(first, QStringLiteral("Zoey"));
    edit->form()->submit();
    ASSERT_TRUE(waitUntil([&] { return nav->top() == page; }, kNetworkMs));
    EXPECT_TRUE(waitUntil([&] { return onlyRow(body, QStringLiteral("Zoey Tester")); }, kNetworkMs));
}

// A contact edited from its number's history (its name opens it): once
// the history closes, the list shows the new name without a refresh.
TEST_F(ContactPagesTest, AContactEditedFromItsHistoryShowsItsNewNameInTheList)
{
    auto* page = new ContactsDesktopPage();
    nav->push(page);
    CallContactsPage* body = page->body();
    const QString number = freshNumber();
    const ServiceContactRemoval removal{number};
    createAndFind(page, number, QStringLiteral("Yuri"));
    if (HasFatalFailure()) return;

    body->businessTable()->list()->clickRow(0);
    auto* history = waitForTop<NumberInfoPage>();
    ASSERT_NE(history, nullptr);
    history->runAction(NumberInfoPage::Action::contact);
    auto* edit = waitForTop<UpdateQuorvixContactPage>();
    ASSERT_NE(edit, nullptr);
    QLineEdit* first = edit->form()->firstNameField()->lineEdit();
    first->selectAll();
    QTest::keyClicks(first, QStringLiteral("Yuriy"));
    edit->form()->submit();
    ASSERT_TRUE(waitUntil([&] { return nav->top() == history; }, kNetworkMs));
    nav->pop();  // the history's close button
    ASSERT_TRUE(waitUntil([&] { return nav->top() == page; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return onlyRow(body, QStringLiteral("Yuriy Tester")); }, 3000))
        << body->businessTable()->list()->model()->index(0, 0).data().toString().toStdString();
}

// Clicking a contact with a phone opens that number's history: its calls
// and messages, newest first.
TEST_F(ContactPagesTest, ANumbersHistoryShowsCallsAndMessages)
{
    auto* page = new ContactsDesktopPage();
    nav->push(page);
    CallContactsPage* body = page->body();
    body->searchText()->setText(QStringLiteral("Alice"));
    body->applyFilter();
    ASSERT_TRUE(waitUntil(
        [&] {
            return rowsOf(body) >= 1 &&
                   body->businessTable()->list()->model()->index(0, 0).data().toString() == QStringLiteral("Alice Archer");
        },
        kNetworkMs));
    body->businessTable()->list()->clickRow(0);
    auto* history = waitForTop<NumberInfoPage>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !history->rows().isEmpty(); }, kNetworkMs));
    bool calls = false;
    bool messages = false;
    for (QWidget* row : history->rows()) {
        const auto* r = static_cast<HistoryRowWidget*>(row);
        calls |= r->line().icon == HistoryRowText::Icon::callDirection;
        messages |= r->line().icon == HistoryRowText::Icon::message;
        // Every row is named, and no name ends in a dash with nothing after it.
        EXPECT_FALSE(r->line().title.trimmed().isEmpty());
        EXPECT_FALSE(r->line().title.trimmed().endsWith(QLatin1Char('-'))) << r->line().title.toStdString();
    }
    EXPECT_TRUE(calls);
    EXPECT_TRUE(messages);
    EXPECT_EQ(history->badgeTexts().size(), 1);
}

// With VoIP calling on, a phone's call button on the detail page asks the
// call manager for that number.
TEST_F(ContactPagesTest, CallFromTheDetailPage)
{
    Injector& injector = registry->injector();
    // VoIP calling as the first sign-in leaves it: VoIP on, cellular off.
    injector.getDependency<ConfigsRepository>()->setSIPCallConfig(true);
    injector.getDependency<ConfigsRepository>()->setDISACallConfig(false);
    auto calls = injector.getDependency<CallRepository>();
    QStringList asked;
    Subscription sub = calls->initCallStream().listen([&](const QString& n) { asked << n; });
    asked.clear();

    QuorvixContact contact;
    contact.contactUuid = QStringLiteral("c0a80001-0000-4000-8000-000000000001");
    contact.contactNameGiven = QStringLiteral("Alice");
    contact.contactNameFamily = QStringLiteral("Archer");
    contact.phones = {PhoneNumber{QStringLiteral("work"), QStringLiteral("(212) 555-0142")}};
    auto* detail = new ContactDetailPage(BaseContact(contact));
    nav->push(detail);
    ASSERT_EQ(detail->callButtons().size(), 1);
    ASSERT_TRUE(detail->callButtons().first()->isEnabled());
    detail->callButtons().first()->click();
    EXPECT_TRUE(waitUntil([&] { return asked.contains(QStringLiteral("(212) 555-0142")); }, 5000));
}
