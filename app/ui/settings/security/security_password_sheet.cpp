/*
 * Asks for the account password in a popup card and hands it to the caller's confirm function.
 * show builds the card inside a holder that fills the popup; pressOk validates the field, locks
 * the input and passes the password on together with a callback that closes the card. Cancel and
 * that callback both end in close, which empties the field before removing the popup. A sheet
 * serves one check: checking_ is set once and not cleared again, so another attempt needs a new
 * sheet.
 */
#include "ui/settings/security/security_password_sheet.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/security/security_glyphs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const StringsBase& sheetStrings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The shield over the question, in the amber colour.
class ShieldMark : public QWidget {
public:
    explicit ShieldMark(QWidget* parent) : QWidget(parent) { setFixedSize(80, 80); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The shield fills the whole 80 by 80 widget, so the fixed size set in the constructor is
        // also the size of the drawing.
        SecurityGlyphs::shield().paint(p, QRectF(rect()), QuorvixColorsX::colors(this).amber);
    }
};

// The popup's content: as wide as the popup, asking for the card's full
// height (the popup may give less on a low window; the card then loses the
// space between the field and the buttons first).
class SheetHolder : public QWidget {
public:
    SheetHolder() = default;
    bool hasHeightForWidth() const override { return true; }
    // The width is ignored: at 320 or at 900 pixels the holder asks for 400, because the card
    // inside keeps its own width.
    int heightForWidth(int) const override { return SecurityPasswordSheet::kHeight; }
    QSize sizeHint() const override { return {SecurityPasswordSheet::kWidth, SecurityPasswordSheet::kHeight}; }
};

}  // namespace

SecurityPasswordSheet::SecurityPasswordSheet(SecurityAction action, Confirm onConfirm, QWidget* parent)
    : QWidget(parent), action_(action), onConfirm_(std::move(onConfirm)), password_(new TextEditingController(this))
{
    setObjectName(QStringLiteral("SecurityPasswordSheet"));
    setFixedWidth(kWidth);
    setMaximumHeight(kHeight);
    // Together with the maximum height this lets the card shrink below 400 on a low window but not
    // grow beyond it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);

    shield_ = new ShieldMark(this);
    column->addWidget(shield_, 0, Qt::AlignHCenter);

    TXText::Style titleStyle;
    titleStyle.size = 20;
    titleStyle.weight = 700;
    titleStyle.alignment = Qt::AlignCenter;
    titleStyle.themeColor = &QuorvixColors::textPrimary;
    title_ = new TXText(QString(), titleStyle, this);
    column->addWidget(title_);

    TXText::Style infoStyle;
    infoStyle.size = 14;
    infoStyle.alignment = Qt::AlignCenter;
    infoStyle.maxLines = 2;
    infoStyle.themeColor = &QuorvixColors::textSecondary;
    info_ = new TXText(QString(), infoStyle, this);
    column->addWidget(info_);
    column->addSpacing(4);

    TXTextField::Options options;
    options.isPasswordField = true;
    options.validator = TXValidator::password();
    // The field edits through password_, so pressOk can read the text and close can clear it
    // without going through the widget.
    field_ = new TXTextField(password_, sheetStrings().password(), options, this);
    column->addWidget(field_);
    // Return takes the same path as the OK button, including its guard against a second check.
    if (QLineEdit* line = field_->lineEdit()) connect(line, &QLineEdit::returnPressed, this, [this] { pressOk(); });
    // The only stretch in the column; it holds the spare height and is therefore the first thing
    // to give way when the card is low.
    column->addStretch(1);

    ok_ = new TXButton([this] { pressOk(); }, QString(), this);
    column->addWidget(ok_);
    // Cancel: the primary colour on the card's own background.
    cancel_ = new TXButton([this] { pressCancel(); }, QString(), QuorvixColorsX::colors(parent).primary, std::nullopt,
                           this);
    // A named theme slot instead of a fixed colour, the same slot that paintEvent fills the card
    // with.
    cancel_->setBackgroundSlot(&QuorvixColors::cardBackground);
    column->addWidget(cancel_);
    // Comes last, because retext uses the title, info, field and both buttons without checking
    // them.
    retext();
}

void SecurityPasswordSheet::retext()
{
    title_->setText(sheetStrings().areYouSure());
    info_->setText(sheetStrings().enterQuorvixPassword());
    field_->setLabel(sheetStrings().password());
    ok_->setText(sheetStrings().ok());
    cancel_->setText(sheetStrings().cancel());
}

void SecurityPasswordSheet::pressOk()
{
    // Needed besides the emptied OK action, since Return in the field calls this method directly.
    if (checking_) return;
    // An empty field shows the required-field text; nothing is sent.
    if (field_->validate()) return;
    // Set before onConfirm_ runs, as the confirm function may call back before it returns.
    checking_ = true;
    // No second check while this one runs.
    ok_->setAction({});
    field_->setEnabled(false);
    // The answer may come after Cancel has already removed the card; the guarded pointer then
    // makes the callback do nothing.
    QPointer<SecurityPasswordSheet> self(this);
    if (onConfirm_) {
        onConfirm_(action_, password_->text(), [self] {
            if (self) self->close();
        });
    } else {
        // With no confirm function there is nothing to wait for, so OK simply closes the card.
        close();
    }
}

void SecurityPasswordSheet::pressCancel()
{
    close();
}

// Hides QWidget::close(), which is not virtual: a call made through a QWidget pointer reaches Qt's
// version and skips the clearing below.
void SecurityPasswordSheet::close()
{
    // The password does not outlive the sheet's use.
    password_->clear();
    NavigationUtils::pop(this);
}

void SecurityPasswordSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QuorvixColorsX::colors(this).cardBackground);
    // Only the rounded shape is filled, so the corners outside the 20 pixel radius show what lies
    // behind the card.
    p.drawRoundedRect(QRectF(rect()), 20, 20);
}

void SecurityPasswordSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

SecurityPasswordSheet* SecurityPasswordSheet::show(QWidget* context, SecurityAction action, Confirm onConfirm)
{
    // Filled in by the builder below through a reference to this local variable, so the builder
    // has to run before showQModalBottomSheet2 returns. The result is null if no card was made or
    // if it is already gone.
    QPointer<SecurityPasswordSheet> made;
    showQModalBottomSheet2(
        context,
        [&made, action, onConfirm]() -> QWidget* {
            // The card keeps its own width in the middle of the popup.
            auto* holder = new SheetHolder();
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(0, 0, 0, 0);
            made = new SecurityPasswordSheet(action, onConfirm, holder);
            row->addWidget(made, 0, Qt::AlignHCenter);
            return holder;
        },
        QColor(Qt::transparent));
    return made;
}
