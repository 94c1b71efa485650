#include "ui/call/transfer/transfer_search_field.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_color.h"
#include "ui/base/kit_font.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/call_input_filter.h"
#include "ui/call/call_texts.h"
#include "ui/call/transfer/transfer_picker_model.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace {
constexpr int kIcon = 16;
constexpr int kInset = 12;
}  // namespace

TransferSearchField::TransferSearchField(TransferPickerLook look, QWidget* parent)
    : QWidget(parent), look_(look), edit_(new QLineEdit(this))
{
    edit_->setObjectName(QStringLiteral("TransferSearchInput"));
    edit_->setFrame(false);
    edit_->setFont(KitFont::font(look_.fieldTextSize));
    edit_->installEventFilter(this);
    CallInputFilter::install(edit_, &TransferPickerModel::acceptsInput);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset + kIcon + 8, 0, kInset, 0);
    row->addWidget(edit_);
    setFixedHeight(look_.buttonHeight);
    setFocusProxy(edit_);
    restyle();
}

bool TransferSearchField::showsOutline() const
{
    return edit_->hasFocus();
}

bool TransferSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void TransferSearchField::restyle()
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    edit_->setPlaceholderText(callStrings().softphoneDialHint());
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::PlaceholderText, look_.muted(c));
    edit_->setPalette(palette);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                             .arg(look_.text(c).name(QColor::HexArgb)));
}

void TransferSearchField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        restyle();
    QWidget::changeEvent(event);
}

void TransferSearchField::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = std::min<qreal>(look_.fieldRadius, height() / 2.0);
    p.setPen(showsOutline() ? QPen(withOpacity(look_.accent(c), 60), 1.5) : Qt::NoPen);
    p.setBrush(look_.fieldFill(c));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    CallGlyphs::search().paint(p, QRectF(kInset, (height() - kIcon) / 2.0, kIcon, kIcon), look_.muted(c));
}
