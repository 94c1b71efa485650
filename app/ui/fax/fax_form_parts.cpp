/*
 * Supplies the building blocks of the fax forms: styled texts, the recipient field with its label
 * and note, a read-only value and the box for adding a file. The functions create widgets under
 * the parent they are given and leave further layout to the caller. The recipient block keeps
 * pointers to its widgets so that its texts can be set again later. The add box and its button
 * share one open state, which decides both the colours and whether a click counts.
 */
#include "ui/fax/fax_form_parts.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "res/theme/quorvix_colors.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_glyph_view.h"
#include "ui/base/input/masked_text_input_formatter.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/text/tx_text.h"
#include "ui/contacts/contact_glyphs.h"
#include "ui/fax/fax_destination.h"
#include "ui/fax/fax_glyphs.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Used for the button's width and for the coloured block AddFileBox paints behind it, so the two
// stay aligned.
constexpr int kButtonWidth = 64;

// The add button: the glyph in white on the box's colour.
class AddButton : public QWidget {
public:
    // `open` is asked at each click instead of being copied, so the button cannot disagree with
    // its box. It is called without a check and must not be empty, while `onAdd` may be.
    AddButton(std::function<bool()> open, std::function<void()> onAdd, QWidget* parent)
        : QWidget(parent), open_(std::move(open)), onAdd_(std::move(onAdd))
    {
        setObjectName(QStringLiteral("FaxAddFileButton"));
        setFixedWidth(kButtonWidth);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 30 px square in the centre: in a button 64 wide and 56 high it starts at 17, 13.
        const QRectF box(width() / 2.0 - 15, height() / 2.0 - 15, 30, 30);
        FaxGlyphs::add().paint(p, box, Qt::white);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release and only inside the button, so dragging off before letting go cancels
        // the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_() && onAdd_)
            onAdd_();
    }

private:
    std::function<bool()> open_;
    std::function<void()> onAdd_;
};

}  // namespace

TXText* FaxFormParts::title(const QString& text, QWidget* parent)
{
    TXText::Style style;
    style.size = 18;
    style.weight = 600;
    style.alignment = Qt::AlignCenter;
    return new TXText(text, style, parent);
}

QIcon FaxFormParts::fieldIcon(const DesktopGlyph& glyph, const QWidget* view)
{
    return ContactGlyphs::icon(glyph, QuorvixColorsX::colors(view).textSecondary, 18);
}

// Appends label, field and note to the column in that order, all with `body` as parent. The
// returned block only points at them; keep it to call retext after a language change.
FaxFormParts::RecipientBlock FaxFormParts::RecipientBlock::add(QVBoxLayout* column, QWidget* body,
                                                              TextEditingController* text)
{
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    RecipientBlock block;
    block.label = sectionLabel(s.to() + QLatin1Char(':'), body);
    column->addWidget(block.label);
    TXTextField::Options number;
    number.inputType = TXTextField::InputType::phone;
    // Mask and validator come from the same place and must agree: the dashes the mask puts in are
    // among the separators fromField skips, so "555-123-4567" still counts as ten digits.
    number.inputFormatter = {std::make_shared<MaskedTextInputFormatter>(FaxDestination::kMask,
                                                                        FaxDestination::kSeparator)};
    number.validator = FaxDestination::validator();
    number.prefixIcon = fieldIcon(FaxGlyphs::dialpad(), body);
    number.hint = FaxDestination::kMask;
    block.field = new TXTextField(text, s.faxRecipientNumberLabel(), number, body);
    column->addWidget(block.field);
    block.info = note(s.faxRecipientNumberInfo(), body);
    column->addWidget(block.info);
    return block;
}

// Valid only on a block returned by add, since the three pointers are used unchecked. The typed
// number is left alone.
void FaxFormParts::RecipientBlock::retext() const
{
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    label->setText(s.to() + QLatin1Char(':'));
    field->setLabel(s.faxRecipientNumberLabel());
    info->setText(s.faxRecipientNumberInfo());
}

TXText* FaxFormParts::sectionLabel(const QString& text, QWidget* parent)
{
    TXText::Style style;
    style.size = 15;
    style.weight = 600;
    return new TXText(text, style, parent);
}

QWidget* FaxFormParts::glyphView(const DesktopGlyph& glyph, int size, QWidget* parent)
{
    return new DesktopGlyphView(glyph, size, &QuorvixColors::primary, parent);
}

TXText* FaxFormParts::note(const QString& text, QWidget* parent)
{
    TXText::Style style;
    style.size = 12;
    style.themeColor = &QuorvixColors::textSecondary;
    style.maxLines = 3;
    return new TXText(text, style, parent);
}

// The returned box owns the icon and both texts, so deleting it removes them all.
QWidget* FaxFormParts::readOnly(const DesktopGlyph& glyph, const QString& caption, const QString& value,
                                qreal valueSize, bool justified, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // A small widget rather than a finished picture, so the colour is looked up at each paint and
    // follows the theme.
    struct Icon : QWidget {
        DesktopGlyph glyph;
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            glyph.paint(p, QRectF(rect()), QuorvixColorsX::colors(this).textSecondary);
        }
    };
    auto* drawn = new Icon(box);
    drawn->glyph = glyph;
    drawn->setFixedSize(22, 22);
    // Top alignment keeps the icon beside the caption when the value wraps over several lines.
    row->addWidget(drawn, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    TXText::Style captionStyle;
    captionStyle.size = 12;
    captionStyle.themeColor = &QuorvixColors::textSecondary;
    texts->addWidget(new TXText(caption, captionStyle, box));
    TXText::Style valueStyle;
    valueStyle.size = valueSize;
    // A value longer than the twelve lines allowed below is cut off there.
    valueStyle.overflow = TXText::Overflow::clip;
    valueStyle.maxLines = 12;
    // Justify is a horizontal flag only, so the vertical position has to be given with it.
    if (justified) valueStyle.alignment = Qt::AlignJustify | Qt::AlignTop;
    auto* text = new TXText(value, valueStyle, box);
    text->setObjectName(QStringLiteral("FaxReadOnlyValue"));
    texts->addWidget(text);
    row->addLayout(texts, 1);
    return box;
}

FaxFormParts::AddFileBox::AddFileBox(std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent), onAdd_(std::move(onAdd))
{
    setObjectName(QStringLiteral("FaxAddFileBox"));
    setMinimumHeight(64);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(12);
    TXText::Style style;
    style.size = 12;
    style.maxLines = 4;
    style.themeColor = &QuorvixColors::borderStrong;
    hint_ = new TXText(QString(), style, this);
    row->addWidget(hint_, 1);
    // Both functions read the box's members when called, so the button sees each later setOpen. A
    // missing `onAdd` is caught inside the second one, because the function the button receives is
    // never empty.
    button_ = new AddButton([this] { return open_; }, [this] { if (onAdd_) onAdd_(); }, this);
    // No margin on the right, so the button reaches the edge and lies over the coloured block.
    row->setContentsMargins(14, 8, 0, 0);
    row->addWidget(button_);
    // Has to come last, as setOpen uses both the hint and the button.
    setOpen(true);
}

void FaxFormParts::AddFileBox::setHint(const QString& hint)
{
    hint_->setText(hint);
}

// A closed box stays visible and keeps its hint, in another colour; clicks on its button are
// ignored until it is opened again.
void FaxFormParts::AddFileBox::setOpen(bool open)
{
    open_ = open;
    // Starts from the hint's current style, so only the colour changes and the size and line limit
    // are kept.
    TXText::Style style = hint_->style();
    style.themeColor = open ? &QuorvixColors::borderStrong : &QuorvixColors::textSecondary;
    hint_->setStyle(style);
    button_->setCursor(open ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The frame and the block take their colour from open_ while painting, so the box must be
    // repainted.
    update();
}

void FaxFormParts::AddFileBox::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    const QColor color = open_ ? c.primary : c.barBackground;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the 1 px pen, centred on the path, stays within the widget: a
    // 300 px wide box is outlined from 0.5 to 299.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 8, 8);
    QPainterPath block;
    // Covers the right end over the full height, from x = 236 in a 300 px wide box. The button is
    // a child and paints after this, so its white glyph lands on top.
    block.addRoundedRect(QRectF(width() - kButtonWidth, 0, kButtonWidth, height()), 8, 8);
    p.fillPath(block, color);
}
