#include "ui/message/message_delete_confirmation.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

constexpr int kIconSize = 80;

DesktopGlyph alertCircle()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M12 7.5v5.5M12 16.5v.01\"/>");
}

}  // namespace

MessageDeleteConfirmation::MessageDeleteConfirmation(const QString& name, std::function<void()> onDelete,
                                                     QWidget* parent)
    : QWidget(parent), name_(name), onDelete_(std::move(onDelete))
{
    setFixedSize(kSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24 + kIconSize + 16, 24, 24);
    column->setSpacing(0);

    TXText::Style titleStyle;
    titleStyle.size = 20;
    titleStyle.bold = true;
    titleStyle.alignment = Qt::AlignCenter;
    titleStyle.themeColor = &QuorvixColors::textPrimary;
    title_ = new TXText(QString(), titleStyle, this);
    column->addWidget(title_);
    column->addSpacing(30);

    TXText::Style questionStyle;
    questionStyle.size = 14;
    questionStyle.alignment = Qt::AlignCenter;
    questionStyle.themeColor = &QuorvixColors::textPrimary;
    questionStyle.maxLines = 4;
    question_ = new TXText(QString(), questionStyle, this);
    column->addWidget(question_);
    column->addStretch(1);

    yes_ = new TXButton([this] { pressYes(); }, QString(), this);
    column->addWidget(yes_);
    column->addSpacing(10);
    cancel_ = new TXButton([this] { pressCancel(); }, QString(), this);
    column->addWidget(cancel_);
    retranslate();
}

void MessageDeleteConfirmation::retranslate()
{
    title_->setText(S().areYouSure());
    question_->setText(questionText());
    yes_->setText(S().yesDeleteIt());
    cancel_->setText(S().cancel());
}

QString MessageDeleteConfirmation::questionText() const
{
    return S().doYouWantToDeleteConversation() + QLatin1Char(' ') + name_ + QLatin1Char('?');
}

void MessageDeleteConfirmation::pressYes()
{
    // The request runs on its own; the sheet does not wait for it.
    if (onDelete_) onDelete_();
    NavigationUtils::pop(this, true);
}

void MessageDeleteConfirmation::pressCancel()
{
    NavigationUtils::pop(this, false);
}

void MessageDeleteConfirmation::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void MessageDeleteConfirmation::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.cardBackground);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
    alertCircle().paint(p, QRectF((width() - kIconSize) / 2.0, 24, kIconSize, kIconSize), c.amber);
}

void MessageDeleteConfirmation::show(QWidget* context, const QString& name, std::function<void()> onDelete)
{
    showQModalBottomSheet2(
        context,
        [name, onDelete]() -> QWidget* {
            auto* holder = new QWidget();
            auto* layout = new QVBoxLayout(holder);
            layout->setContentsMargins(16, 16, 16, 16);
            layout->addWidget(new MessageDeleteConfirmation(name, onDelete, holder), 0, Qt::AlignCenter);
            return holder;
        },
        [context = QPointer<QWidget>(context)] {
            QColor tint = QuorvixColorsX::colors(context).divider;
            tint.setAlphaF(0.2);
            return tint;
        });
}
