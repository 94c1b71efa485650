/*
 * Integration tests that send contact and history requests through the client's own API classes to
 * a test service and compare the answers with its fixture data. Every test signs in first, because
 * the requests carry that session's bearer token; run() then waits for one of the two callbacks
 * and hands back a value or an error. Some tests also read back the requests the service recorded,
 * to check what was really sent. The last test puts the paging repository and the caller name
 * lookup on top of the same API object.
 */
#include "integration/rest/service_fixture.h"
#include "unit/contacts/contact_fakes.h"

#include "data/api/contact_history_api_impl.h"
#include "data/api/quorvix_contact_api_impl.h"
#include "data/repositories_impl/quorvix_contact_repository_ls_impl.h"
#include "domain/exceptions/server_exception.h"
#include "domain/models/history_call_model.h"
#include "domain/models/history_message_model.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/contact_utils_impl.h"

#include <QRandomGenerator>

namespace {

// Besides choosing the domain to fetch, this id is the marker by which lastQuery finds the contact
// requests, since it is part of their path.
const QString kAcme = QStringLiteral("7d0b1f3e-0c55-4c1e-9a43-2b7a1f0f5a01");
const QString kGlobex = QStringLiteral("c9e8d7f6-1a2b-4c3d-9e8f-7a6b5c4d3e03");
constexpr int kAcmeContacts = 115;  // fixture_contacts.json: 9 written out and 106 generated

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// Ten digits no other test run uses.
QString freshNumber()
{
    // bounded() excludes its upper limit, so the suffix lies between 1000000 and 9999998. It
    // therefore has seven digits without padding, and ten with the 646 prefix, which the test that
    // cuts the number into 3, 3 and 4 digits relies on.
    return QStringLiteral("646%1").arg(QRandomGenerator::global()->bounded(1000000, 9999999));
}

class ContactsServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        contacts = std::make_shared<QuorvixContactAPIImpl>(baseApi, network);
        history = std::make_shared<ContactHistoryApiImpl>(baseApi, network);
    }

    // Asks for one page of at most 50 contacts. A failure is recorded here with the error's
    // description and becomes an empty list, so a caller that expects no contacts still fails when
    // the request itself failed.
    QList<QuorvixContact> fetch(const QString& domain, int page, const QString& terms)
    {
        auto out = run<QList<QuorvixContact>>(
            [&](auto ok, auto fail) { contacts->getContacts(domain, page, 50, terms, ok, fail); });
        EXPECT_TRUE(out.value) << (out.error ? out.error->describe().toStdString() : "");
        return out.value.value_or(QList<QuorvixContact>());
    }

    // The raw query of this test's last request whose path holds `marker`
    // (other test programs may ask for the same path at the same time).
    QString lastQuery(const QString& marker)
    {
        // Later matches overwrite earlier ones, so the last one in the list wins; no match leaves
        // the string empty. Only requests sent with the token held now count, not those sent
        // before a refresh.
        QString query;
        const QString bearer = tokens->token ? tokens->token->token : QString();
        for (const QJsonValue& r : requestsWith(marker)) {
            const QJsonObject headers = r.toObject().value("headers").toObject();
            for (auto it = headers.begin(); it != headers.end(); ++it) {
                // Header names are compared without regard to case, as HTTP requires. The blank
                // before the token makes the whole token match, whatever scheme word stands in
                // front of it.
                if (it.key().compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0
                    && it.value().toString().endsWith(QLatin1Char(' ') + bearer))
                    query = r.toObject().value("raw_query").toString();
            }
        }
        return query;
    }

    std::shared_ptr<QuorvixContactAPIImpl> contacts;
    std::shared_ptr<ContactHistoryApiImpl> history;
};

TEST_F(ContactsServiceTest, TheDomainsContactsComeInPagesOfFifty)
{
    signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    QList<QuorvixContact> all;
    for (int page = 1; page <= 4; ++page) {
        const QList<QuorvixContact> got = fetch(kAcme, page, QString());
        // With 115 contacts the pages hold 50, 50, 15 and 0: page 3 has 115 - 100 = 15 left, and
        // page 4 would give -35, which the clamp turns into 0. A page past the end is thus an
        // empty success, not an error.
        EXPECT_EQ(got.size(), std::clamp(kAcmeContacts - (page - 1) * 50, 0, 50)) << "page " << page;
        // An empty search is still sent as a terms parameter without a value, not left out.
        EXPECT_EQ(lastQuery(kAcme), QStringLiteral("page=%1&limit=50&terms=").arg(page));
        all += got;
    }
    // This check ends the test on failure, because the lines below index into the list up to
    // element 7.
    ASSERT_EQ(all.size(), kAcmeContacts);
    EXPECT_EQ(all[0].displayName(), QStringLiteral("Alice Archer"));
    EXPECT_EQ(all[1].displayName(), QStringLiteral("Bruno Baker"));
    ASSERT_EQ(all[1].phones.size(), 2);
    EXPECT_EQ(all[1].phones[1].phoneLabel, QStringLiteral("home"));
    ASSERT_EQ(all[2].phones.size(), 1);  // sent as the text of a list
    EXPECT_EQ(all[2].phones[0].phoneNumber, QStringLiteral("2125550145"));
    EXPECT_EQ(all[3].displayName(), QStringLiteral("1-212-555-0146"));
    EXPECT_TRUE(all[7].phones.isEmpty());
}

TEST_F(ContactsServiceTest, SearchTermsReachTheServiceWhole)
{
    signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    struct Case {
        QString terms;
        QStringList uuids;
    };
    // The cases cover letter case, plain digits, a formatted number and a term holding a query
    // separator. Unescaped, "a&terms=b" would split into two terms parameters, a and b, instead of
    // being searched as one text. The order of the expected uuids counts too.
    const Case cases[] = {
        {QStringLiteral("ARCHER"), {"c0a80001-0000-4000-8000-000000000001", "c0a80001-0000-4000-8000-000000000009"}},
        {QStringLiteral("2125550142"), {"c0a80001-0000-4000-8000-000000000001", "c0a80001-0000-4000-8000-000000000009"}},
        {QStringLiteral("(212) 555-0143"), {"c0a80001-0000-4000-8000-000000000002"}},
        {QStringLiteral("a&terms=b"), {}},
        {QStringLiteral("no such contact"), {}},
    };
    for (const Case& c : cases) {
        QStringList uuids;
        for (const QuorvixContact& contact : fetch(kAcme, 1, c.terms)) uuids << contact.contactUuid.value_or(QString());
        EXPECT_EQ(uuids, c.uuids) << c.terms.toStdString();
    }
}

TEST_F(ContactsServiceTest, ACreatedContactAnswersWithoutPhonesAndANumberIsUsedOnce)
{
    signIn(QStringLiteral("texter@quorvix.test"), QStringLiteral("Texter-Passw0rd"));
    const QString number = freshNumber();
    QuorvixContact sent;
    sent.contactNameGiven = QStringLiteral("Nora");
    // The middle name is set here only to show that it does not travel: the answer below has none.
    sent.contactNameMiddle = QStringLiteral("never sent");
    sent.contactNameFamily = QStringLiteral("North");
    sent.phones = {{QStringLiteral("mobile"), number}};
    auto created = run<QuorvixContact>([&](auto ok, auto fail) { contacts->newContact(sent, ok, fail); });
    ASSERT_TRUE(created.value) << created.error->describe().toStdString();
    EXPECT_TRUE(created.value->contactUuid && !created.value->contactUuid->isEmpty());
    EXPECT_EQ(created.value->contactNameGiven, QStringLiteral("Nora"));
    EXPECT_EQ(created.value->contactNameMiddle, std::nullopt);
    // The answer omits the phone that was just sent, so a caller cannot take the stored numbers
    // from it.
    EXPECT_TRUE(created.value->phones.isEmpty());

    QuorvixContact twin;
    twin.contactNameGiven = QStringLiteral("Twin");
    // The same ten digits in another spelling: 6461234567 becomes (646) 123-4567. The refusal
    // shows that uniqueness does not depend on how the number is written.
    twin.phones = {{std::nullopt, QStringLiteral("(%1) %2-%3").arg(number.left(3), number.mid(3, 3), number.mid(6))}};
    auto refused = run<QuorvixContact>([&](auto ok, auto fail) { contacts->newContact(twin, ok, fail); });
    ASSERT_TRUE(refused.error);
    const auto* e = refused.error->as<ServerException>();
    ASSERT_TRUE(e) << refused.error->describe().toStdString();
    EXPECT_EQ(e->code(), 400);
    // The expected text comes from the client's string table, so the test follows a change of
    // wording there.
    EXPECT_EQ(e->message(), S().contactMustBeUnique());

    // The twin was refused, so it can be reused; only its number changes, and the refusal must now
    // give a different reason.
    twin.phones = {{std::nullopt, QStringLiteral("12")}};
    auto invalid = run<QuorvixContact>([&](auto ok, auto fail) { contacts->newContact(twin, ok, fail); });
    ASSERT_TRUE(invalid.error && invalid.error->as<ServerException>());
    EXPECT_EQ(invalid.error->as<ServerException>()->message(), S().invalidPhoneNumber());
}

TEST_F(ContactsServiceTest, AnUpdateAfterATokenRefreshIsSentAgainAsAnUpdate)
{
    const LoginModel login = signIn(QStringLiteral("texter@quorvix.test"), QStringLiteral("Texter-Passw0rd"));
    QuorvixContact sent;
    sent.contactNameGiven = QStringLiteral("Otto");
    sent.phones = {{std::nullopt, freshNumber()}};
    auto created = run<QuorvixContact>([&](auto ok, auto fail) { contacts->newContact(sent, ok, fail); });
    ASSERT_TRUE(created.value) << created.error->describe().toStdString();
    const QString uuid = *created.value->contactUuid;

    // The service drops the access token while the client still holds it, so the next request is
    // the one that runs into the expiry.
    controlCall("POST", ApiRoute("/_test/tokens/expire"), {{QStringLiteral("token"), login.token.token}});
    // Copying the answer keeps the uuid the service assigned, which the update needs to name its
    // contact.
    QuorvixContact changed = *created.value;
    changed.contactNameFamily = QStringLiteral("Oak");
    changed.phones = {{std::nullopt, freshNumber()}, {std::nullopt, freshNumber()}};
    auto updated = run<QuorvixContact>([&](auto ok, auto fail) { contacts->updateContact(changed, ok, fail); });
    ASSERT_TRUE(updated.value) << updated.error->describe().toStdString();
    EXPECT_EQ(updated.value->contactNameFamily, QStringLiteral("Oak"));
    ASSERT_EQ(updated.value->phones.size(), 2);
    EXPECT_EQ(updated.value->phones[1].phoneNumber, changed.phones[1].phoneNumber);

    QStringList methods;
    for (const QJsonValue& r : requestsWith(uuid)) methods << r.toObject().value("method").toString();
    // The first PUT meets the expired token and the second repeats it after the refresh. A retry
    // that lost its method would show here as something else. The uuid is new, so requests for
    // other contacts do not mix in.
    EXPECT_EQ(methods, (QStringList{"PUT", "PUT"}));
    EXPECT_EQ(refreshCount(login.token.token), 1);

    // Another domain's contact is not this user's to change.
    QuorvixContact foreign;
    foreign.contactUuid = QStringLiteral("c0a80001-0000-4000-8000-000000000001");
    auto refused = run<QuorvixContact>([&](auto ok, auto fail) { contacts->updateContact(foreign, ok, fail); });
    ASSERT_TRUE(refused.error && refused.error->as<ServerException>());
    // The service answers as if the contact did not exist, rather than saying that access is
    // denied.
    EXPECT_EQ(refused.error->as<ServerException>()->code(), 404);
}

TEST_F(ContactsServiceTest, TheHistoryOfANumberSkipsWhatCannotBeRead)
{
    signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    auto out = run<ContactHistoryApi::Entries>(
        [&](auto ok, auto fail) { history->getContactHistory(QStringLiteral("+1 (212) 555-0142"), ok, fail); });
    ASSERT_TRUE(out.value) << out.error->describe().toStdString();
    QStringList read;
    int unreadable = 0;
    for (const auto& entry : *out.value) {
        // An entry that cannot be read stays in the list as an empty one, so positions still match
        // the service's answer: five readable and four unreadable make nine.
        if (entry) read << entry->uuid.value_or(QString());
        else ++unreadable;
    }
    EXPECT_EQ(read, (QStringList{"h-0007", "h-0003", "h-0002", "h-0001", "h-0006"}));
    EXPECT_EQ(unreadable, 4);
    // The brackets are percent-encoded, so the parameter reads orderBy[0]=-date; the path, by
    // contrast, is matched by the number in its plain form.
    EXPECT_EQ(lastQuery(QStringLiteral("+1 (212) 555-0142")), QStringLiteral("orderBy%5B0%5D=-date&limit=100&page=1"));

    const auto& first = (*out.value)[2];  // h-0007, after the two unreadable newest ones
    // The kind is checked before the static_cast below, which would not notice a wrong type
    // itself.
    ASSERT_TRUE(first && first->kind() == HistoryModel::Kind::message);
    EXPECT_EQ(static_cast<const HistoryMessageModel&>(*first).messageMediaType, QStringLiteral("image/png"));
    // Six entries precede it: h-0007, h-0003, h-0002 and three unreadable ones.
    const auto& call = (*out.value)[6];  // h-0001
    ASSERT_TRUE(call && call->kind() == HistoryModel::Kind::call);
    EXPECT_EQ(static_cast<const HistoryCallModel&>(*call).callDuration, 42);
    EXPECT_EQ(static_cast<const HistoryCallModel&>(*call).extensionEffectiveCallerIdName, QStringLiteral("Dana Demo"));

    auto none = run<ContactHistoryApi::Entries>(
        [&](auto ok, auto fail) { history->getContactHistory(QStringLiteral("7185550999"), ok, fail); });
    // A number without any history is a success with an empty list.
    ASSERT_TRUE(none.value);
    EXPECT_TRUE(none.value->isEmpty());
}

TEST_F(ContactsServiceTest, TheRepositoryPagesWhileCallerNamesAreLookedUp)
{
    signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    auto userDao = std::make_shared<FakeUserDao>();
    userDao->domain = kAcme;
    auto online = std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::wifi);
    auto dao = std::make_shared<FakeContactDao>();
    auto repo = std::make_shared<QuorvixContactRepositoryLSImpl>(contacts, logger, userDao, online, dao);
    ContactUtilsImpl lookup(repo, nullptr, logger);

    // Loads the next page and returns the size of the list handed back, which grows from call to
    // call. It gives -1 on an error or when no answer comes, so that neither passes for an empty
    // list.
    auto load = [&] {
        std::optional<Result<QList<QuorvixContact>>> out;
        repo->getAllContactsFromAPI(QString(), [&](Result<QList<QuorvixContact>> r) { out = r; });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out && out->isSuccess() ? out->value().size() : -1;
    };
    // Returns the display name found for a number, or an empty string when no contact matches. The
    // separate flag is needed because "not found" is also an answer.
    auto name = [&](const QString& number) {
        bool answered = false;
        std::optional<BaseContact> found;
        lookup.existQuorvixContact(number, [&](std::optional<BaseContact> c) {
            found = c;
            answered = true;
        });
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return found ? found->displayName() : QString();
    };

    EXPECT_EQ(load(), 50);
    EXPECT_EQ(name(QStringLiteral("+12125550142")), QStringLiteral("Alice Archer"));
    EXPECT_EQ(name(QStringLiteral("212.555.0144")), QStringLiteral("Bruno Baker"));
    EXPECT_EQ(name(QStringLiteral("+1 (718) 555-0299")), QStringLiteral("Staff 100 Member"));
    // Seven digits without the area code must not match a longer number that ends in them.
    EXPECT_EQ(name(QStringLiteral("5550148")), QString());
    // The lookups in between went through the same repository, yet the paging goes on with page 2.
    EXPECT_EQ(load(), 100);
    EXPECT_EQ(load(), kAcmeContacts);
    // As many rows as the service has contacts: neither pages nor lookups left extra ones.
    EXPECT_EQ(dao->table.size(), kAcmeContacts);
}

} // namespace
