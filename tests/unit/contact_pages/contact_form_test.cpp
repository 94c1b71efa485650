/*
 * Checks the contact form from its text rules up to its pages. The first tests call the form's
 * value type and the digit mask directly: what a form shows at the start, and what contact it
 * makes on saving. The page tests then push real pages on a navigator and submit their forms,
 * typing into the fields where input is needed. The fake contacts service records each save and
 * waits for the test to answer it, so the state between sending and reply can be checked too.
 */
#include "contact_pages_fakes.h"

#include "ui/base/input/digit_mask_input_formatter.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/new_quorvix_contact_page.h"
#include "ui/contacts/quorvix_contact_form.h"
#include "ui/contacts/quorvix_contact_form_view.h"
#include "ui/contacts/update_quorvix_contact_page.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One prefill input and the fields it should give. An absent phone or name is a different input
// from an empty one, though both show as empty text.
struct NewPrefillCase {
    std::optional<QString> phone;
    std::optional<QString> name;
    QString shownPhone;
    QString first;
    QString last;
};

}  // namespace

TEST(ContactFormPrefill, NewFormShowsTheNumberAndSplitsTheName)
{
    // Ten digits, bare or after +1, take the mask's form. "(305) 555.0101" stays as given although
    // it holds ten digits, and so does the short "1234". A name is split at its first inner run of
    // whitespace: the first word is the first name, and the rest, with runs of whitespace reduced
    // to one space, is the last name.
    const std::vector<NewPrefillCase> cases{
        {QStringLiteral("3055550101"), std::nullopt, QStringLiteral("(305) 555-0101"), {}, {}},
        {QStringLiteral("+1 305-555-0101"), std::nullopt, QStringLiteral("(305) 555-0101"), {}, {}},
        {QStringLiteral("(305) 555.0101"), std::nullopt, QStringLiteral("(305) 555.0101"), {}, {}},
        {QStringLiteral("1234"), std::nullopt, QStringLiteral("1234"), {}, {}},
        {QString(), std::nullopt, QString(), {}, {}},
        {std::nullopt, QStringLiteral("  Ana   María \t  López  "), QString(), QStringLiteral("Ana"),
         QStringLiteral("María López")},
        {std::nullopt, QStringLiteral("Ana"), QString(), QStringLiteral("Ana"), QString()},
        {std::nullopt, QStringLiteral("   "), QString(), QString(), QString()},
    };
    for (const NewPrefillCase& c : cases) {
        SCOPED_TRACE(c.phone.value_or(QStringLiteral("<none>")).toStdString() + " / " +
                     c.name.value_or(QStringLiteral("<none>")).toStdString());
        const QuorvixContactForm form = QuorvixContactForm::prefillNew(c.phone, c.name);
        EXPECT_EQ(form.phone, c.shownPhone);
        EXPECT_EQ(form.firstName, c.first);
        EXPECT_EQ(form.lastName, c.last);
        EXPECT_EQ(form.email, QString());
    }
}

TEST(ContactFormPrefill, EditFormShowsTheFirstPhoneNamesAndEmail)
{
    const QuorvixContactForm full = QuorvixContactForm::prefillEdit(threePhoneContact());
    EXPECT_EQ(full.phone, QStringLiteral("(305) 555-0101"));
    EXPECT_EQ(full.firstName, QStringLiteral("Ana"));
    EXPECT_EQ(full.lastName, QStringLiteral("Pérez Gil"));
    EXPECT_EQ(full.email, QStringLiteral("ana@example.com"));

    QuorvixContact emptyFirst = threePhoneContact();
    // Two more phones still hold numbers, yet the field must stay empty: the form does not fall
    // back to the next phone.
    emptyFirst.phones.first().phoneNumber.clear();
    emptyFirst.contactEmail.reset();
    const QuorvixContactForm noPhone = QuorvixContactForm::prefillEdit(emptyFirst);
    EXPECT_EQ(noPhone.phone, QString());
    EXPECT_EQ(noPhone.firstName, QStringLiteral("Ana"));
    EXPECT_EQ(noPhone.email, QString());

    // With no names, phones or email stored, the fields come out empty.
    QuorvixContact bare;
    bare.contactUuid = QStringLiteral("c-1");
    const QuorvixContactForm nothing = QuorvixContactForm::prefillEdit(bare);
    EXPECT_EQ(nothing.phone, QString());
    EXPECT_EQ(nothing.firstName, QString());
    EXPECT_EQ(nothing.lastName, QString());
}

TEST(ContactFormSave, ThePhoneIsSentAsPlusOneAndTenDigits)
{
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("(305) 555-0101"), QStringLiteral("+13055550101")},
        {QStringLiteral("305-555-0101"), QStringLiteral("+13055550101")},
        {QStringLiteral("3055550101"), QStringLiteral("+13055550101")},
    };
    // The punctuation is dropped and +1 put in front, so the three spellings of one number are
    // sent alike.
    for (const auto& [field, sent] : cases) EXPECT_EQ(QuorvixContactForm::phoneToSend(field), sent) << field.toStdString();
}

TEST(ContactFormSave, ANewContactCarriesOnePhoneWithoutLabelAndAnEmptyEmail)
{
    const QuorvixContactForm form{QStringLiteral("(305) 555-0101"), QStringLiteral("Ana"), QString(), QString()};
    const QuorvixContact contact = form.newContact();
    // The form makes no uuid: a new contact has none until the saved one comes back.
    EXPECT_FALSE(contact.contactUuid.has_value());
    EXPECT_EQ(contact.contactNameGiven, QStringLiteral("Ana"));
    EXPECT_EQ(contact.contactNameFamily, QString());
    EXPECT_FALSE(contact.contactNameMiddle.has_value());
    // An empty email field is sent as an empty string, not left out; the ASSERT also guards the
    // dereference below.
    ASSERT_TRUE(contact.contactEmail.has_value());
    EXPECT_EQ(*contact.contactEmail, QString());
    ASSERT_EQ(contact.phones.size(), 1);
    EXPECT_EQ(contact.phones.first().phoneNumber, QStringLiteral("+13055550101"));
    EXPECT_FALSE(contact.phones.first().phoneLabel.has_value());
}

// Editing replaces the first phone only: the other phones, the first
// phone's label, the uuid and the middle name are sent as stored.
TEST(ContactFormSave, EditingKeepsEveryOtherPhone)
{
    const QuorvixContact original = threePhoneContact();
    const QuorvixContactForm form{QStringLiteral("(786) 555-0199"), QStringLiteral("Anabel"),
                                  QStringLiteral("Pérez"), QString()};
    const QuorvixContact edited = form.editedContact(original);
    EXPECT_EQ(edited.contactUuid, original.contactUuid);
    EXPECT_EQ(edited.contactNameMiddle, original.contactNameMiddle);
    EXPECT_EQ(edited.contactNameGiven, QStringLiteral("Anabel"));
    EXPECT_EQ(edited.contactNameFamily, QStringLiteral("Pérez"));
    // The stored contact has an address, and the cleared field overwrites it with an empty string.
    // An absent value would fail this comparison.
    EXPECT_EQ(edited.contactEmail, QString());
    ASSERT_EQ(edited.phones.size(), 3);
    // The label comes from the stored phone and the number from the form.
    EXPECT_EQ(edited.phones[0], (PhoneNumber{QStringLiteral("mobile"), QStringLiteral("+17865550199")}));
    EXPECT_EQ(edited.phones[1], original.phones[1]);
    EXPECT_EQ(edited.phones[2], original.phones[2]);

    // With no first phone to replace, the edit has to add one instead of indexing into an empty
    // list.
    QuorvixContact withoutPhones = original;
    withoutPhones.phones.clear();
    const QuorvixContact added = form.editedContact(withoutPhones);
    ASSERT_EQ(added.phones.size(), 1);
    EXPECT_EQ(added.phones[0].phoneNumber, QStringLiteral("+17865550199"));
}

TEST(DigitMask, TypedDigitsFillTheMaskAndNothingElseGetsIn)
{
    // Each # takes one digit; the other characters are put in by the mask itself.
    const DigitMaskInputFormatter mask(QStringLiteral("(###) ###-####"));
    struct Step {
        QString before;
        QString proposed;
        QString after;
    };
    // Literals follow as soon as a group is full: the third digit turns "(30" into "(305) ". An
    // eleventh digit and a letter are dropped, and pasted text is reduced to its digits and masked
    // anew. The last step is a backspace over the space: "(305)" still holds three digits, so
    // masking it again would bring the space back and the user could not delete past it. The last
    // digit goes too, leaving "(30".
    const std::vector<Step> steps{
        {QString(), QStringLiteral("3"), QStringLiteral("(3")},
        {QStringLiteral("(30"), QStringLiteral("(305"), QStringLiteral("(305) ")},
        {QStringLiteral("(305) 55"), QStringLiteral("(305) 555"), QStringLiteral("(305) 555-")},
        {QStringLiteral("(305) 555-010"), QStringLiteral("(305) 555-0101"), QStringLiteral("(305) 555-0101")},
        {QStringLiteral("(305) 555-0101"), QStringLiteral("(305) 555-01019"), QStringLiteral("(305) 555-0101")},
        {QStringLiteral("(305"), QStringLiteral("(305a"), QStringLiteral("(305")},
        {QString(), QStringLiteral("305 555 0101"), QStringLiteral("(305) 555-0101")},
        {QStringLiteral("(305) "), QStringLiteral("(305)"), QStringLiteral("(30")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.before.toStdString() + " -> " + s.proposed.toStdString());
        const TextEditingValue out = mask.formatEditUpdate({s.before, int(s.before.size())},
                                                           {s.proposed, int(s.proposed.size())});
        EXPECT_EQ(out.text, s.after);
    }
}

namespace {

// Pages are pushed from a caller page that is already on the navigator, and the value a page
// closes with reaches the callback given to push.
class ContactFormPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(1000, 760);
        caller = new QWidget();
        nav.push(caller);
        nav.show();
    }
    void TearDown() override
    {
        // A refused save leaves a snack bar up; shownIn gives null when there is none, as after
        // the other test.
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }

    // Declared before the navigator, so it is built first and destroyed last: the fake service is
    // there for as long as the navigator is.
    ContactPagesRegistry registry;
    AppNavigator nav;
    QWidget* caller = nullptr;
};

}  // namespace

// Typed digits show in the mask's form; Save validates every field first,
// then sends "+1" and the ten digits; the saved contact is the result.
TEST_F(ContactFormPageTest, NewContactIsValidatedSentAndReturned)
{
    // Stays empty until the page hands back a value, which is how the tests tell an open page from
    // a finished one.
    std::optional<QVariant> result;
    auto* page = new NewQuorvixContactPage();
    NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });
    QuorvixContactFormView* form = page->form();
    // Nine digits, one short of a full number.
    QTest::keyClicks(form->phoneField()->lineEdit(), QStringLiteral("305555010"));
    form->submit();
    // Both errors come from the same submit: a bad phone does not stop the name from being
    // checked.
    EXPECT_EQ(form->phoneField()->errorText(), QStringLiteral("Invalid phone number for USA"));
    EXPECT_EQ(form->firstNameField()->errorText(), QStringLiteral("This field is required"));
    EXPECT_TRUE(registry.contacts->creates.empty());

    // Typed after the nine digits already in the field, so the number is now complete.
    QTest::keyClicks(form->phoneField()->lineEdit(), QStringLiteral("1"));
    EXPECT_EQ(form->phoneField()->lineEdit()->text(), QStringLiteral("(305) 555-0101"));
    QTest::keyClicks(form->firstNameField()->lineEdit(), QStringLiteral("Ana"));
    QTest::keyClicks(form->emailField()->lineEdit(), QStringLiteral("ana@"));
    form->submit();
    EXPECT_EQ(form->emailField()->errorText(), QStringLiteral("Invalid email"));
    EXPECT_TRUE(registry.contacts->creates.empty());

    // The keys add to the "ana@" still in the field: a failed check does not clear the input.
    QTest::keyClicks(form->emailField()->lineEdit(), QStringLiteral("example.com"));
    form->submit();
    // The last name was left blank and the save still goes out, so that field is not required. The
    // ASSERT guards front() below.
    ASSERT_EQ(registry.contacts->creates.size(), 1u);
    const QuorvixContact sent = registry.contacts->creates.front().contact;
    EXPECT_EQ(sent.phones, (QList<PhoneNumber>{PhoneNumber{std::nullopt, QStringLiteral("+13055550101")}}));
    EXPECT_EQ(sent.contactEmail, QStringLiteral("ana@example.com"));
    // A second Save while the first runs sends nothing more.
    form->submit();
    EXPECT_EQ(registry.contacts->creates.size(), 1u);

    // Stands for the service's reply: the same contact, now with a uuid. The result must equal
    // this one and not the contact that was sent, which has no uuid.
    QuorvixContact saved = sent;
    saved.contactUuid = QStringLiteral("new-1");
    // The result is checked straight after the answer, so the callback has to run within this
    // call.
    registry.contacts->creates.front().answer(Result<QuorvixContact>::success(saved));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->value<QuorvixContact>(), saved);
}

// A refused save keeps the form open with the input and shows the reason.
TEST_F(ContactFormPageTest, ARefusedEditStaysOpenWithTheMessage)
{
    std::optional<QVariant> result;
    auto* page = new UpdateQuorvixContactPage(threePhoneContact());
    NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });
    QuorvixContactFormView* form = page->form();
    EXPECT_EQ(form->phoneField()->lineEdit()->text(), QStringLiteral("(305) 555-0101"));
    // Nothing was edited: the prefilled values must pass the form's own checks as they are.
    form->submit();
    ASSERT_EQ(registry.contacts->updates.size(), 1u);
    // The form shows one phone, but the update must carry all three or the others would be lost.
    EXPECT_EQ(registry.contacts->updates.front().contact.phones.size(), 3);
    registry.contacts->updates.front().answer(
        Result<QuorvixContact>::error(AppError(QStringLiteral("Contact with this phone number already exists"))));
    // No result means the page has not finished, so the user can correct the input and save again.
    EXPECT_FALSE(result.has_value());
    SnackBarView* snack = SnackBarView::shownIn(&nav);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->message(), QStringLiteral("Contact with this phone number already exists"));
    EXPECT_EQ(form->firstNameField()->lineEdit()->text(), QStringLiteral("Ana"));
    // The layer shown while saving must go after a failure too, or it would stay over a form that
    // is still in use.
    EXPECT_FALSE(form->savingLayer()->isVisible());
}
