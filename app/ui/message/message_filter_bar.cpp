#include "ui/message/message_filter_bar.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_filter_menu_button.h"

#include <QEvent>
#include <QHBoxLayout>

MessageFilterBar::MessageFilterBar(std::function<void(MessageFilterType)> onChosen, MessageFilterType selected,
                                   QWidget* parent)
    : QWidget(parent), onChosen_(std::move(onChosen)), selected_(selected), given_(selected)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    build();
}

std::vector<std::pair<int, QString>> MessageFilterBar::entries()
{
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    // The channel labels are the menu's own upper-case forms; it shows them
    // with their brands' spelling.
    return {{int(MessageFilterType::all), s.filterAll()},
            {int(MessageFilterType::unread), s.filterUnread()},
            {int(MessageFilterType::pinned), s.filterPinned()},
            {int(MessageFilterType::sms), QStringLiteral("SMS")},
            {int(MessageFilterType::whatsapp), QStringLiteral("WHATSAPP")},
            {int(MessageFilterType::instagram), QStringLiteral("INSTAGRAM")},
            {int(MessageFilterType::facebook_messenger), QStringLiteral("FACEBOOK")},
            {int(MessageFilterType::google_review), QStringLiteral("GOOGLE")}};
}

void MessageFilterBar::build()
{
    auto* button = DesktopFilterMenuButton::create<int>(
        entries(), int(selected_), int(MessageFilterType::all),
        [this](const int& value) {
            selected_ = static_cast<MessageFilterType>(value);
            button_->setSelected(value);
            if (onChosen_) onChosen_(selected_);
        },
        this);
    if (button_) {
        layout()->replaceWidget(button_, button);
        button_->deleteLater();
    } else {
        layout()->addWidget(button);
    }
    button_ = button;
}

void MessageFilterBar::setSelected(MessageFilterType selected)
{
    if (selected != given_ && selected != selected_) {
        selected_ = selected;
        button_->setSelected(int(selected));
    }
    given_ = selected;
}

void MessageFilterBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) build();
}
