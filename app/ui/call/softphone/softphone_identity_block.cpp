#include "ui/call/softphone/softphone_identity_block.h"

#include "ui/base/text/tx_text.h"
#include "ui/call/softphone/softphone_avatar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

TXText::Style nameStyle()
{
    TXText::Style s;
    s.size = 15;
    s.weight = 600;
    s.maxLines = 1;
    return s;
}

TXText::Style secondStyle(std::optional<QuorvixColors::Slot> color)
{
    TXText::Style s;
    s.size = 12;
    s.maxLines = 1;
    s.tabularFigures = true;
    s.themeColor = color ? *color : &QuorvixColors::textSecondary;
    return s;
}

}  // namespace

SoftphoneIdentityBlock::SoftphoneIdentityBlock(QWidget* parent)
    : QWidget(parent), avatar_(new SoftphoneAvatar(20, 14, true, this)), name_(new TXText(QString(), nameStyle(), this)),
      second_(new TXText(QString(), secondStyle(std::nullopt), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(name_);
    texts->addWidget(second_);
    row->addLayout(texts, 1);
}

QString SoftphoneIdentityBlock::secondLineText(const QString& number, const std::optional<QString>& status)
{
    if (!status) return number;
    return *status + QStringLiteral(" · ") + number;
}

void SoftphoneIdentityBlock::setIdentity(const QString& name, const QString& initials, const QString& number,
                                         const std::optional<QString>& status,
                                         std::optional<QuorvixColors::Slot> statusColor)
{
    avatar_->setInitials(initials);
    name_->setText(name);
    second_->setText(secondLineText(number, status));
    if (second_->style().themeColor != secondStyle(statusColor).themeColor) second_->setStyle(secondStyle(statusColor));
}

QString SoftphoneIdentityBlock::name() const
{
    return name_->text();
}

QString SoftphoneIdentityBlock::secondLine() const
{
    return second_->text();
}

std::optional<QuorvixColors::Slot> SoftphoneIdentityBlock::secondLineColor() const
{
    const auto slot = second_->style().themeColor;
    if (slot && *slot == &QuorvixColors::textSecondary) return std::nullopt;
    return slot;
}
