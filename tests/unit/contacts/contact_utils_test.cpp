#include "contact_fakes.h"

#include "domain/repository/quorvix_contact_repository.h"
#include "support/wait.h"
#include "utils/contact_utils_impl.h"

#include <gtest/gtest.h>

namespace {

using Contacts = QList<QuorvixContact>;

// Answers every search with `answer` (or `error`), recording the terms.
class FakeRepository : public QuorvixContactRepository {
public:
    void getAllContactsFromAPI(const QString&, Answer<Contacts>) override { ADD_FAILURE() << "page list used"; }
    void searchContacts(const QString& terms, Answer<Contacts> done) override
    {
        searched << terms;
        QTimer::singleShot(0, [this, done] {
            done(error ? Result<Contacts>::error(*error) : Result<Contacts>::success(answer));
        });
    }
    void newContact(const QuorvixContact&, Answer<QuorvixContact>) override {}
    void updateContact(const QuorvixContact&, Answer<QuorvixContact>) override {}
    PublishSubject<QuorvixContact>& updatedContactStream() override { return updated; }
    PublishSubject<QuorvixContact> updated;
    void reloadContactsByChangeDomain(std::function<void(bool)>) override {}

    Contacts answer;
    std::optional<AppError> error;
    QStringList searched;
};

QuorvixContact contact(const char* id, std::initializer_list<const char*> phones)
{
    QuorvixContact c;
    c.contactUuid = QString::fromUtf8(id);
    for (const char* p : phones) c.phones.append({std::nullopt, QString::fromUtf8(p)});
    return c;
}

struct LookupCase {
    const char* name;
    const char* number;
    const char* searchedAs;  // null: no search
    Contacts contacts;
    const char* found;  // null: no value
};

class ContactMatching : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ContactMatching, FindsTheFirstContactWithTheSameLastTenDigits)
{
    const LookupCase& c = GetParam();
    auto repository = std::make_shared<FakeRepository>();
    repository->answer = c.contacts;
    ContactUtilsImpl utils(repository, nullptr, std::make_shared<RecordingLogger>());
    bool answered = false;
    std::optional<BaseContact> found;
    utils.existQuorvixContact(QString::fromUtf8(c.number), [&](std::optional<BaseContact> r) {
        found = std::move(r);
        answered = true;
    });
    EXPECT_FALSE(answered);  // never during the call
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    if (c.searchedAs) {
        EXPECT_EQ(repository->searched, QStringList{QString::fromUtf8(c.searchedAs)});
    } else {
        EXPECT_TRUE(repository->searched.isEmpty());
    }
    if (c.found) {
        ASSERT_TRUE(found);
        EXPECT_EQ(found->id(), QString::fromUtf8(c.found));
    } else {
        EXPECT_FALSE(found);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContactMatching,
    ::testing::Values(
        LookupCase{"Empty", "", nullptr, {contact("a", {"2125550142"})}, nullptr},
        LookupCase{"CountryDigitDropped", "+12125550142", "2125550142", {contact("a", {"(212) 555-0142"})}, "a"},
        LookupCase{"GroupsOfThreeThreeTwo", "+1 212 555 01", " 212 555 01", {contact("a", {"21255501"})}, nullptr},
        LookupCase{"SevenDigitsLeft", "+12125550", nullptr, {contact("a", {"2125550"})}, nullptr},
        LookupCase{"TenDigitsAsGiven", "2125550142", "2125550142", {contact("a", {"+1 212.555.0142"})}, "a"},
        LookupCase{"PunctuatedAsGiven", "(212) 555-0142", "(212) 555-0142", {contact("a", {"12125550142"})}, "a"},
        LookupCase{"SevenDigitPhoneNeverMatches", "5550142000", "5550142000", {contact("a", {"555-0142"})}, nullptr},
        LookupCase{"FirstInListOrder", "2125550142", "2125550142",
                   {contact("a", {"2125550142"}), contact("b", {"(212) 555-0142"})}, "a"},
        LookupCase{"SecondPhoneMatches", "2125550142", "2125550142", {contact("a", {"6465550101", "212-555-0142"})}, "a"},
        LookupCase{"NoneMatches", "2125550142", "2125550142", {contact("a", {"2125550143"})}, nullptr},
        LookupCase{"ForeignNumberByItsTail", "+442079460958", "42079460958", {contact("a", {"+44 20 7946 0958"})}, "a"},
        LookupCase{"NothingHeld", "2125550142", "2125550142", {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContactMatchingErrors, AFailedSearchGivesNoValue)
{
    auto repository = std::make_shared<FakeRepository>();
    repository->error = AppError(QStringLiteral("offline"));
    ContactUtilsImpl utils(repository, nullptr, nullptr);
    bool answered = false;
    std::optional<BaseContact> found = BaseContact(DeviceContact{});
    utils.existQuorvixContact(QStringLiteral("2125550142"), [&](std::optional<BaseContact> r) {
        found = r;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(found);
}

TEST(ContactMatchingErrors, TheAddressBookGivesNothingHere)
{
    ContactUtilsImpl utils(std::make_shared<FakeRepository>(), nullptr, nullptr);
    std::optional<std::optional<BaseContact>> inPhone;
    std::optional<QList<BaseContact>> all;
    utils.existContactInPhone(QStringLiteral("2125550142"), [&](std::optional<BaseContact> r) { inPhone = r; });
    utils.getPhoneContacts([&](QList<BaseContact> r) { all = r; });
    ASSERT_TRUE(waitUntil([&] { return inPhone && all; }));
    EXPECT_FALSE(*inPhone);
    EXPECT_TRUE(all->isEmpty());
}

TEST(ComparePhones, TenDigitTails)
{
    EXPECT_TRUE(ContactUtilsImpl::comparePhones(QStringLiteral("12125550142"), QStringLiteral("(212) 555-0142")));
    EXPECT_FALSE(ContactUtilsImpl::comparePhones(QStringLiteral("2125550142"), QStringLiteral("5550142")));
    EXPECT_FALSE(ContactUtilsImpl::comparePhones(QStringLiteral("5550142"), QStringLiteral("2125550142")));
    EXPECT_FALSE(ContactUtilsImpl::comparePhones(QStringLiteral("2125550142"), QStringLiteral("2125550143")));
}

} // namespace
