#include "ui/message/message_filter_bar.h"

#include "res/strings/custom_localizations_delegate.h"

MessageFilterBar::MessageFilterBar(std::function<void(MessageFilterType)> onChosen, MessageFilterType selected,
                                   QWidget* parent)
    : DesktopFilterBar(&MessageFilterBar::entries, int(MessageFilterType::all), int(selected),
                       [onChosen = std::move(onChosen)](int value) {
                           if (onChosen) onChosen(static_cast<MessageFilterType>(value));
                       },
                       parent)
{
}

DesktopFilterBar::Options MessageFilterBar::entries()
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
