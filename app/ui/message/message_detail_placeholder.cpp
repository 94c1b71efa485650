#include "ui/message/message_detail_placeholder.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/text/tx_text.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The message outline over the placeholder's texts.
class OutlineIcon : public QWidget {
public:
    explicit OutlineIcon(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(MessageDetailPlaceholder::kIconSize, MessageDetailPlaceholder::kIconSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        DesktopGlyph::message().paint(p, QRectF(rect()), QuorvixColorsX::colors(this).textSecondary);
    }
};

}  // namespace

MessageDetailPlaceholder::MessageDetailPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MessageDetailPlaceholder"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch(1);
    icon_ = new OutlineIcon(this);
    column->addWidget(icon_, 0, Qt::AlignHCenter);

    TXText::Style titleStyle;
    titleStyle.size = 17;
    titleStyle.bold = true;
    titleStyle.alignment = Qt::AlignCenter;
    title_ = new TXText(QString(), titleStyle, this);
    column->addWidget(title_);

    TXText::Style hintStyle;
    hintStyle.size = 13;
    hintStyle.alignment = Qt::AlignCenter;
    hintStyle.themeColor = &QuorvixColors::textSecondary;
    hint_ = new TXText(QString(), hintStyle, this);
    column->addWidget(hint_);
    column->addStretch(1);
    retranslate();
}

QString MessageDetailPlaceholder::titleText() const
{
    return CustomLocalizationsDelegate::stringsBase->messages();
}

void MessageDetailPlaceholder::retranslate()
{
    title_->setText(titleText());
    hint_->setText(CustomLocalizationsDelegate::stringsBase->searchSenderHint());
}

void MessageDetailPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).cardBackground);
}

void MessageDetailPlaceholder::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}
