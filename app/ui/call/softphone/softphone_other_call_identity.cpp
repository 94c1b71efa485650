#include "ui/call/softphone/softphone_other_call_identity.h"

#include "ui/base/text/tx_text.h"
#include "ui/call/softphone/softphone_avatar.h"
#include "ui/call/softphone/softphone_panel_model.h"
#include "utils/app_utils.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

SoftphoneOtherCallIdentity::SoftphoneOtherCallIdentity(QWidget* parent)
    : QWidget(parent), avatar_(new SoftphoneAvatar(16, 12, false, this))
{
    TXText::Style titleStyle;
    titleStyle.size = 13;
    titleStyle.weight = 600;
    titleStyle.maxLines = 1;
    TXText::Style subtitleStyle;
    subtitleStyle.size = 12;
    subtitleStyle.maxLines = 1;
    subtitleStyle.tabularFigures = true;
    subtitleStyle.themeColor = &QuorvixColors::textSecondary;
    title_ = new TXText(QString(), titleStyle, this);
    subtitle_ = new TXText(QString(), subtitleStyle, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
}

QString SoftphoneOtherCallIdentity::titleFor(const QString& name, const QString& number)
{
    return name.trimmed().isEmpty() ? AppUtils::showPhoneNumberInFormat(number) : name;
}

QString SoftphoneOtherCallIdentity::subtitleFor(const QString& name, const QString& number,
                                                const std::optional<QString>& status)
{
    const QString formatted = AppUtils::showPhoneNumberInFormat(number);
    QStringList parts;
    if (status) parts << *status;
    if (formatted != titleFor(name, number)) parts << formatted;
    return parts.join(QStringLiteral(" · "));
}

void SoftphoneOtherCallIdentity::setCall(const QString& name, const QString& number,
                                         const std::optional<QString>& status)
{
    const QString title = titleFor(name, number);
    title_->setText(title);
    avatar_->setInitials(SoftphonePanelModel::initials(title));
    const QString sub = subtitleFor(name, number, status);
    subtitle_->setText(sub);
    subtitle_->setVisible(!sub.isEmpty());
}

QString SoftphoneOtherCallIdentity::title() const
{
    return title_->text();
}

QString SoftphoneOtherCallIdentity::subtitle() const
{
    return subtitle_->text();
}

bool SoftphoneOtherCallIdentity::showsSubtitle() const
{
    return !subtitle_->isHidden();
}
