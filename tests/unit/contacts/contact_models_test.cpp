#include "json_helpers.h"

#include "data/converters/quorvix_contact_converter.h"
#include "domain/exceptions/type_error.h"
#include "domain/models/base_contact.h"
#include "domain/models/contact_filter_type.h"

#include <QJsonArray>

namespace {

using C = QuorvixContactConverter;

TEST(ContactConverter, ReadsTheFullFormWithPhonesAsAListOrAsTheTextOfOne)
{
    const char* list = R"({"contactUuid": "u1", "contactNameGiven": "Ann", "contactNameMiddle": "B",
        "contactNameFamily": "Cole", "contactEmail": "ann@example.com",
        "phones": [{"contactPhoneUuid": "p1", "phoneLabel": "work", "phoneNumber": "(212) 555-0142",
                    "phoneDescription": null}, {"phoneNumber": "2125550143"}]})";
    const char* text = R"({"contactUuid": "u1", "contactNameGiven": "Ann", "contactNameMiddle": "B",
        "contactNameFamily": "Cole", "contactEmail": "ann@example.com",
        "phones": "[{\"contactPhoneUuid\": \"p1\", \"phoneLabel\": \"work\", \"phoneNumber\": \"(212) 555-0142\"}, {\"phoneNumber\": \"2125550143\"}]"})";
    const QuorvixContact fromList = C::quorvixContactFromJson(obj(list));
    EXPECT_EQ(fromList.contactUuid, QStringLiteral("u1"));
    EXPECT_EQ(fromList.contactNameMiddle, QStringLiteral("B"));
    EXPECT_EQ(fromList.contactEmail, QStringLiteral("ann@example.com"));
    ASSERT_EQ(fromList.phones.size(), 2);
    EXPECT_EQ(fromList.phones[0], (PhoneNumber{QStringLiteral("work"), QStringLiteral("(212) 555-0142")}));
    EXPECT_EQ(fromList.phones[1], (PhoneNumber{std::nullopt, QStringLiteral("2125550143")}));
    EXPECT_EQ(C::quorvixContactFromJson(obj(text)), fromList);
}

TEST(ContactConverter, AbsentMembersGiveNoValuesAndNoPhones)
{
    const QuorvixContact none = C::quorvixContactFromJson(obj("{}"));
    EXPECT_EQ(none, QuorvixContact{});
    EXPECT_TRUE(C::quorvixContactFromJson(obj(R"({"phones": null})")).phones.isEmpty());
    const QuorvixContact noNumber = C::quorvixContactFromJson(obj(R"({"phones": [{"phoneLabel": "home"}]})"));
    ASSERT_EQ(noNumber.phones.size(), 1);
    EXPECT_EQ(noNumber.phones[0].phoneNumber, QString());
}

class ContactConverterRefuses : public ::testing::TestWithParam<const char*> {};

TEST_P(ContactConverterRefuses, AMemberOfTheWrongType)
{
    EXPECT_THROW(C::quorvixContactFromJson(obj(GetParam())), TypeError) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Table, ContactConverterRefuses,
                         ::testing::Values(R"({"contactUuid": 7})", R"({"contactNameGiven": true})",
                                           R"({"contactEmail": ["a"]})", R"({"phones": 3})",
                                           R"({"phones": {"phoneNumber": "1"}})", R"({"phones": "not a list"})",
                                           R"({"phones": "{\"phoneNumber\": \"1\"}"})", R"({"phones": ["2125550142"]})",
                                           R"({"phones": [{"phoneNumber": 2125550142}]})",
                                           R"({"phones": [{"phoneLabel": 1}]})",
                                           R"({"phones": [{"contactPhoneUuid": 5}]})",
                                           R"({"phones": [{"phoneDescription": false}]})"));

TEST(ContactConverter, TheCreateAnswerNeverCarriesPhones)
{
    const QuorvixContact created = C::newQuorvixContactFromJson(
        obj(R"({"contactUuid": "u9", "contactNameGiven": "Ann", "phones": [{"phoneNumber": "2125550142"}]})"));
    EXPECT_EQ(created.contactUuid, QStringLiteral("u9"));
    EXPECT_EQ(created.contactNameGiven, QStringLiteral("Ann"));
    EXPECT_TRUE(created.phones.isEmpty());
}

QuorvixContact fullContact()
{
    QuorvixContact c;
    c.contactUuid = QStringLiteral("u1");
    c.contactNameGiven = QStringLiteral("Ann");
    c.contactNameMiddle = QStringLiteral("B");
    c.contactNameFamily = QStringLiteral("Cole");
    c.contactEmail = QStringLiteral("ann@example.com");
    c.phones = {{QStringLiteral("work"), QStringLiteral("(212) 555-0142")}, {std::nullopt, QStringLiteral("2125550143")}};
    return c;
}

TEST(ContactConverter, TheBodySendsNamesEmailAndNumbersOnly)
{
    const QJsonObject body = C::newQuorvixContactToJson(fullContact());
    EXPECT_EQ(body.keys(), (QStringList{"contactEmail", "contactNameFamily", "contactNameGiven", "phones"}));
    EXPECT_EQ(body.value("contactNameGiven").toString(), QStringLiteral("Ann"));
    const QJsonArray phones = body.value("phones").toArray();
    ASSERT_EQ(phones.size(), 2);
    EXPECT_EQ(phones[0].toObject(), (QJsonObject{{"phoneNumber", "(212) 555-0142"}}));
    EXPECT_EQ(phones[1].toObject(), (QJsonObject{{"phoneNumber", "2125550143"}}));

    QuorvixContact unnamed;
    const QJsonObject empty = C::newQuorvixContactToJson(unnamed);
    EXPECT_TRUE(empty.value("contactNameGiven").isNull());
    EXPECT_EQ(empty.value("phones").toArray().size(), 0);
}

TEST(ContactConverter, TheCacheFormReadsBackWithoutPhoneLabels)
{
    const QJsonObject cached = C::quorvixContactToJsonForLS(fullContact());
    EXPECT_EQ(cached.keys(), (QStringList{"contactEmail", "contactNameFamily", "contactNameGiven", "contactNameMiddle",
                                          "contactUuid", "phones"}));
    QuorvixContact expected = fullContact();
    expected.phones[0].phoneLabel.reset();
    EXPECT_EQ(C::quorvixContactFromJson(cached), expected);
}

struct NameCase {
    std::optional<QString> given;
    std::optional<QString> family;
    QStringList phones;
    QString displayName;
    QString initials;
};

class ContactNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ContactNames, DisplayNameAndInitials)
{
    QuorvixContact c;
    c.contactNameGiven = GetParam().given;
    c.contactNameFamily = GetParam().family;
    for (const QString& p : GetParam().phones) c.phones.append({std::nullopt, p});
    EXPECT_EQ(c.displayName(), GetParam().displayName);
    const BaseContact base(c);
    EXPECT_EQ(base.displayName(), GetParam().displayName);
    EXPECT_EQ(base.fullInitials(), GetParam().initials);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContactNames,
    ::testing::Values(
        NameCase{QStringLiteral("mary ann"), QStringLiteral("o'brien"), {}, QStringLiteral("Mary Ann O'brien"), QStringLiteral("MO")},
        NameCase{QStringLiteral("mary ann"), std::nullopt, {}, QStringLiteral("mary ann"), QStringLiteral("M")},
        NameCase{QStringLiteral("  ann "), QStringLiteral("cole"), {}, QStringLiteral("  Ann  Cole"), QStringLiteral("AC")},
        NameCase{std::nullopt, QStringLiteral("cole"), {}, QStringLiteral(" Cole"), QStringLiteral("C")},
        NameCase{std::nullopt, std::nullopt, {QStringLiteral("2125550142"), QStringLiteral("2125550143")},
                 QStringLiteral("(212) 555-0142"), QStringLiteral("#")},
        NameCase{QString(), QString(), {QStringLiteral("+44 20 7946 0958")}, QStringLiteral("+44 20 7946 0958"), QStringLiteral("#")},
        NameCase{std::nullopt, std::nullopt, {}, QString(), QStringLiteral("#")},
        NameCase{QStringLiteral("\U0001F600 joy"), std::nullopt, {}, QStringLiteral("\U0001F600 joy"), QStringLiteral("\U0001F600")}));

TEST(BaseContact, AnAddressBookEntryShowsHashAndHasNoId)
{
    const BaseContact device{DeviceContact{}};
    EXPECT_EQ(device.displayName(), QStringLiteral("#"));
    EXPECT_EQ(device.fullInitials(), QStringLiteral("#"));
    EXPECT_EQ(device.id(), std::nullopt);
    EXPECT_EQ(device.contact(), nullptr);
    EXPECT_NE(device.deviceContact(), nullptr);

    const BaseContact business(fullContact());
    EXPECT_EQ(business.id(), QStringLiteral("u1"));
    ASSERT_NE(business.contact(), nullptr);
    EXPECT_EQ(business.deviceContact(), nullptr);
}

TEST(ContactFilterTypeTest, OrderAndTextForm)
{
    EXPECT_EQ(static_cast<int>(ContactFilterType::extensions), 0);
    EXPECT_EQ(static_cast<int>(ContactFilterType::business), 1);
    EXPECT_EQ(static_cast<int>(ContactFilterType::device), 2);
    EXPECT_EQ(toString(ContactFilterType::business), QStringLiteral("ContactFilterType.business"));
}

} // namespace
