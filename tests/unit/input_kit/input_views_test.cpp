/*
 * Exercises a text field and a dropdown through their public surface: keys are typed into the
 * inner line edit, or items picked by index, and the tests read back the controller, the frame and
 * the validation result. Text travels both ways between field and controller, and typed text
 * passes the formatter on its way. validate() returns an error text or nothing, and also marks or
 * clears the frame. The dropdown fixture records what its callback receives and what was selected
 * at that moment.
 */
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "support/test_conditions.h"
#include "support/wait.h"
#include "ui/base/input/masked_text_input_formatter.h"
#include "ui/base/input/outlined_field_frame.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_dropdown_widget.h"
#include "ui/base/input/tx_text_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(TXTextFieldTest, TypingGoesThroughTheMaskIntoTheController)
{
    TextEditingController controller;
    TXTextField::Options options;
    options.inputType = TXTextField::InputType::phone;
    // The mask has ten digit places and two dashes; the dashes are added by the formatter, so the
    // test types digits alone.
    options.inputFormatter = {std::make_shared<MaskedTextInputFormatter>(QStringLiteral("000-000-0000"), QStringLiteral("-"))};
    options.validator = TXValidator::requiredPhone();
    TXTextField field(&controller, QStringLiteral("Number"), options);
    field.show();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("5551234567"));
    EXPECT_EQ(controller.text(), QStringLiteral("555-123-4567"));
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("555-123-4567"));
    // Ten digits and two inserted dashes make 12, so the cursor stays at the end in spite of the
    // added characters.
    EXPECT_EQ(field.lineEdit()->cursorPosition(), 12);
    // A thirteenth character is refused.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("8"));
    EXPECT_EQ(controller.text(), QStringLiteral("555-123-4567"));
    // Letters never reach a phone field.
    QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
    // After the backspace there is room for one more character, so the "x" is refused for being a
    // letter and not for the length.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(controller.text(), QStringLiteral("555-123-456"));
    // Nine digits are left, which makes the number invalid and not merely missing.
    EXPECT_EQ(field.validate(), CustomLocalizationsDelegate::stringsBase->invalidPhoneNumber());
}

TEST(TXTextFieldTest, ControllerTextIsShownAndValidationMarksTheField)
{
    TextEditingController controller;
    TXTextField::Options options;
    options.validator = TXValidator::email();
    TXTextField field(&controller, QStringLiteral("Email"), options);
    field.show();
    // The label rests inside the box while the field is empty and has no focus.
    EXPECT_FALSE(field.frame()->floating());
    // An empty address is reported as a missing field and not as a badly formed one.
    EXPECT_EQ(field.validate(), CustomLocalizationsDelegate::stringsBase->requiredField());
    EXPECT_TRUE(field.frame()->hasError());
    EXPECT_EQ(field.frame()->labelColor(), QuorvixColorsX::colors(&field).error);
    // An error changes the colour but leaves the outline at its normal width; focus is what widens
    // it.
    EXPECT_EQ(field.frame()->outlineWidth(), 1);

    controller.setText(QStringLiteral("ana@example.com"));
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("ana@example.com"));
    // Text alone raises the label, without focus.
    EXPECT_TRUE(field.frame()->floating());
    // nullopt means valid, and this same call removes the error mark left by the earlier one.
    EXPECT_EQ(field.validate(), std::nullopt);
    EXPECT_FALSE(field.frame()->hasError());
}

// The field is empty here, so this also shows that being empty is no error by itself.
TEST(TXTextFieldTest, WithoutValidatorNothingIsReported)
{
    TextEditingController controller;
    TXTextField field(&controller, QStringLiteral("Notes"));
    EXPECT_EQ(field.validate(), std::nullopt);
}

TEST(TXTextFieldTest, PasswordStartsHiddenAndTheEyeRevealsIt)
{
    TextEditingController controller(QStringLiteral("secret"));
    TXTextField::Options options;
    options.isPasswordField = true;
    TXTextField field(&controller, QStringLiteral("Password"), options);
    field.show();
    // The text is there from the start, but the echo mode follows the visibility flag, and each
    // click of the button flips both.
    EXPECT_FALSE(field.passwordVisible());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
    // Stops the test before the pointer is used, since a missing button would crash the next call.
    ASSERT_NE(field.visibilityButton(), nullptr);
    field.visibilityButton()->click();
    EXPECT_TRUE(field.passwordVisible());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Normal);
    field.visibilityButton()->click();
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
}

TEST(TXTextFieldTest, MaxLengthLimitsAndCounts)
{
    TextEditingController controller;
    TXTextField::Options options;
    options.maxLength = 4;
    TXTextField field(&controller, QStringLiteral("Code"), options);
    field.show();
    // Six keys are typed and the first four kept; the rest are dropped without replacing anything.
    // The counter shows used and allowed length.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("123456"));
    EXPECT_EQ(controller.text(), QStringLiteral("1234"));
    EXPECT_EQ(field.counterText(), QStringLiteral("4/4"));
}

TEST(TXTextFieldTest, FocusShowsTheRing)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    TextEditingController controller;
    auto* field = new TXTextField(&controller, QStringLiteral("Name"));
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    field->lineEdit()->setFocus();
    // The window becomes active (and the field takes the focus) once the
    // platform has handled the activation, later on a loaded machine.
    QUORVIX_NEEDS(waitUntil([&] { return field->lineEdit()->hasFocus(); }, 5000), "no keyboard focus on this platform");
    EXPECT_TRUE(field->frame()->focused());
    // The field is still empty, so the raised label comes from the focus alone.
    EXPECT_TRUE(field->frame()->floating());
    // Focus widens the outline from 1 to 1.5 and gives it the primary colour.
    EXPECT_EQ(field->frame()->outlineWidth(), 1.5);
    EXPECT_EQ(field->frame()->outlineColor(), QuorvixColorsX::colors(field).primary);
}

// A field given more height than it needs (a neighbour in the same form row
// shows an error) keeps its box at its own height.
TEST(TXTextFieldTest, ExtraHeightDoesNotStretchTheBox)
{
    TextEditingController controller;
    TXTextField field(&controller, QStringLiteral("Name"));
    TXDropdownWidget dropdown(QStringLiteral("From"), {{QStringLiteral("1"), QStringLiteral("One")}}, {}, std::nullopt,
                              400, 14, TXValidator::requiredDropdown(QString()));
    // The casts give both entries one type, which the braced list needs to be looped over.
    for (QWidget* widget : {static_cast<QWidget*>(&field), static_cast<QWidget*>(&dropdown)}) {
        widget->resize(300, widget->sizeHint().height());
        widget->show();
        // Lets pending layout work finish, so the height read next is the settled one.
        QApplication::processEvents();
        QWidget* box = widget == &field ? static_cast<QWidget*>(field.frame()) : static_cast<QWidget*>(dropdown.frame());
        const int natural = box->height();
        // 120 more than the widget asks for; the surplus has to go outside the box.
        widget->resize(300, widget->sizeHint().height() + 120);
        QApplication::processEvents();
        EXPECT_EQ(box->height(), natural);
    }
}

// Builds a dropdown whose index 0 has no value and acts as a prompt, while 1 and 2 carry numbers.
// The callback writes to the fixture's members, so the widget must not be used after the fixture
// is gone.
class TXDropdownWidgetTest : public ::testing::Test {
protected:
    std::unique_ptr<TXDropdownWidget> make(std::optional<QString> initial)
    {
        return std::make_unique<TXDropdownWidget>(
            QStringLiteral("From"),
            std::vector<TXDropdownWidget::Item>{{std::nullopt, QStringLiteral("Choose")},
                                                {QStringLiteral("+15550001"), QStringLiteral("Main")},
                                                {QStringLiteral("+15550002"), QStringLiteral("Support")}},
            [this](const QString& value) {
                changes.push_back(value);
                // The widget does not exist yet while make() runs, so the callback reaches it
                // through this pointer and records nullopt as long as a test has not set it.
                selectedWhenCalled.push_back(dropdown ? dropdown->selectedValue() : std::nullopt);
            },
            initial, 400, 14, TXValidator::requiredDropdown(QString()));
    }
    std::vector<QString> changes;
    std::vector<std::optional<QString>> selectedWhenCalled;
    // Does not own the widget; the unique_ptr returned by make() does.
    TXDropdownWidget* dropdown = nullptr;
};

TEST_F(TXDropdownWidgetTest, InitialValueFillsOnlyAnEmptySelection)
{
    auto widget = make(QStringLiteral("+15550002"));
    EXPECT_EQ(widget->selectedValue(), QStringLiteral("+15550002"));
    widget->pick(1);
    // A later initial value does not override a choice already made: item 1 stays selected.
    widget->setInitialValue(QStringLiteral("+15550002"));
    EXPECT_EQ(widget->selectedValue(), QStringLiteral("+15550001"));
}

TEST_F(TXDropdownWidgetTest, PickCallsBackBeforeSelecting)
{
    auto widget = make(std::nullopt);
    // Must be set before picking, or the nullopt checked below would come from the null pointer
    // and not from the selection.
    dropdown = widget.get();
    EXPECT_EQ(widget->validate(), CustomLocalizationsDelegate::stringsBase->requiredField());
    // Picking the prompt neither calls back nor selects a value.
    widget->pick(0);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(widget->selectedValue(), std::nullopt);
    widget->pick(2);
    // Stops here if nothing was recorded, because the next check reads index 0.
    ASSERT_EQ(changes, std::vector<QString>{QStringLiteral("+15550002")});
    // During the callback the old selection, none, is still in place; the new value is visible
    // once pick() returns.
    EXPECT_EQ(selectedWhenCalled[0], std::nullopt);
    EXPECT_EQ(widget->selectedValue(), QStringLiteral("+15550002"));
    EXPECT_EQ(widget->validate(), std::nullopt);
}

} // namespace
