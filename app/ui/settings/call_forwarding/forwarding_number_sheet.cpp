/*
 * Lays out the number popup and guards what leaves it: the text goes to `onSave_` only after the
 * field's validation passes. The text itself lives in the controller handed in, which the
 * constructor refills, so two popups must not share one at the same time. A timer driven by the
 * editor's mouse events adds pasting by long press. The popup does not close itself after Save; it
 * stays until the opener pops it or the user closes it, and it can grow to stay clear of a notice.
 */
#include "ui/settings/call_forwarding/forwarding_number_sheet.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/masked_text_input_formatter.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/kit_font.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/base/desktop/desktop_glyph_view.h"
#include "ui/settings/settings_glyphs.h"
#include "ui/settings/settings_tap_row.h"
#include "utils/app_utils.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Reads the pointer at each call instead of keeping a reference, so retext() picks up the strings
// that are set at that moment.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The North American country code in front of the number.
QIcon plusOneGlyph(const QColor& color)
{
    // Painted at twice the size with a ratio of 2, so the drawing below works in 20 by 20 logical
    // pixels.
    QPixmap pixmap(QSize(20, 20) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(KitFont::font(13, 700));
    p.setPen(color);
    p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("+1"));
    // Ends painting before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

}  // namespace

ForwardingNumberSheet::ForwardingNumberSheet(TextEditingController* number, const QString& currentNumber,
                                             std::function<void(const QString&)> onSave, QWidget* parent)
    : QWidget(parent), number_(number), onSave_(std::move(onSave))
{
    setObjectName(QStringLiteral("ForwardingNumberSheet"));
    setFixedHeight(kHeight);
    // Lets the window behind show through at the corners that paintEvent leaves unpainted.
    setAttribute(Qt::WA_TranslucentBackground);
    // Filled again each time the popup is built.
    number_->clear();
    // The stored number is shown formatted; an empty one leaves the field empty without going
    // through the formatter.
    number_->setText(currentNumber.isEmpty() ? QString() : AppUtils::showPhoneNumberInFormat(currentNumber));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    // Remembers the resting margin, 20 px, from which keepAbove() works out each size.
    bottomMargin_ = column->contentsMargins().bottom();
    column->setSpacing(12);
    close_ = new SettingsTapRow(this);
    close_->setFixedSize(32, 32);
    auto* closeLayout = new QHBoxLayout(close_);
    closeLayout->setContentsMargins(4, 4, 4, 4);
    closeLayout->addWidget(new DesktopGlyphView(SettingsGlyphs::closeCircle(), 24, &QuorvixColors::textSecondary, close_));
    // Closes without calling `onSave_`, so nothing typed is handed on.
    close_->setAction([this] { NavigationUtils::pop(this); });
    column->addWidget(close_, 0, Qt::AlignRight);

    TXTextField::Options options;
    options.inputType = TXTextField::InputType::phone;
    // Room for ten digits in groups of three, three and four; the country code is only a picture
    // in front of the field, not part of the text.
    options.inputFormatter = {std::make_shared<MaskedTextInputFormatter>(QStringLiteral("000-000-0000"),
                                                                         QStringLiteral("-"))};
    options.validator = TXValidator::requiredPhone();
    options.prefixIcon = plusOneGlyph(QuorvixColorsX::colors(this).primary);
    field_ = new TXTextField(number_, strings().typeDestinationNumber(), options, this);
    auto* fieldRow = new QHBoxLayout();
    fieldRow->setContentsMargins(10, 0, 10, 0);
    fieldRow->addWidget(field_);
    column->addLayout(fieldRow);
    // The icon's colour is baked into its pixmap, so a theme change needs a new one.
    connect(&AnimatedAppTheme::instance(), &AnimatedAppTheme::themeApplied, this,
            [this] { field_->setPrefixIcon(plusOneGlyph(QuorvixColorsX::colors(this).primary)); });

    TXText::Style infoStyle;
    infoStyle.size = 13;
    infoStyle.alignment = Qt::AlignCenter;
    infoStyle.themeColor = &QuorvixColors::divider;
    info_ = new TXText(QString(), infoStyle, this);
    column->addWidget(info_);
    save_ = new TXButton([this] { save(); }, strings().save(), this);
    column->addWidget(save_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    longPress_ = new QTimer(this);
    // One press pastes once at most, however long it is held.
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] { pasteFromClipboard(); });
    // Mouse events go to the inner editor rather than to this widget, so a filter is needed to see
    // them.
    if (field_->editor()) field_->editor()->installEventFilter(this);
    // Fills in the note, which was created empty; the label and the button get the same texts
    // again.
    retext();
}

// Times the long press without consuming anything: the events still reach the editor, so clicking
// and selecting work as usual. A left press starts the timer; a release, a move or leaving the
// field within 600 ms stops it, so a press let go after 400 ms is an ordinary click.
bool ForwardingNumberSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_->editor()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) longPress_->start();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Leave:
            longPress_->stop();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ForwardingNumberSheet::pasteFromClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard is passed over without a toast; text that is not a valid number gets one
    // and leaves the field as it was.
    if (text.isEmpty()) return;
    AppToast::Options options;
    options.gravity = ToastView::Gravity::bottom;
    if (AppUtils::checkValidUSAPhoneNumber(text)) {
        number_->setText(text);
        options.toastLength = AppToast::Length::shortLength;
        AppToast::showToast(strings().pasted(), options);
        return;
    }
    options.textColor = QColor(Qt::red);
    AppToast::showToast(strings().invalidPhoneNumber(), options);
}

bool ForwardingNumberSheet::save()
{
    // validate() gives a result when the number is refused, so a true value here means stop, not
    // go on.
    if (field_->validate()) return false;
    // The opener closes the popup once the number is stored; until then
    // (and after a refusal) the number typed stays in the field.
    if (onSave_) onSave_(number_->text());
    // True means the number was handed on, not that it was stored; that answer comes later, to the
    // opener.
    return true;
}

void ForwardingNumberSheet::retext()
{
    field_->setLabel(strings().typeDestinationNumber());
    info_->setText(strings().callForwardingInfo());
    save_->setText(strings().save());
}

void ForwardingNumberSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void ForwardingNumberSheet::keepAbove(QWidget* notice)
{
    if (!notice || !layout()) return;
    // Works from the resting values, not the current ones, so repeated calls do not add up. A
    // notice 48 px high gives a bottom margin of 68 and a height of 308; grow(0) brings back 20
    // and 260. Margin and height change by the same amount, so the content keeps its place and
    // size.
    const auto grow = [this](int by) {
        QMargins margins = layout()->contentsMargins();
        margins.setBottom(bottomMargin_ + by);
        layout()->setContentsMargins(margins);
        setFixedHeight(kHeight + by);
    };
    grow(notice->height());
    QPointer<ForwardingNumberSheet> self(this);
    // Shrinks the popup when the notice is destroyed, not when it is merely hidden. With `this` as
    // context, the connection ends if the popup goes first.
    connect(notice, &QObject::destroyed, this, [self, grow] {
        if (self) grow(0);
    });
}

void ForwardingNumberSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QuorvixColorsX::colors(this).cardBackground);
    p.drawRoundedRect(QRectF(rect()), 20, 20);
}
