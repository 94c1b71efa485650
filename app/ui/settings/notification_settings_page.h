#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/settings/notification_settings_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class SettingsSwitch;

// Whether incoming calls and incoming messages reach this computer: two
// switches that move once their value is stored.
class NotificationSettingsPage : public QWidget, public StateWithBloC<NotificationSettingsBloC> {
    Q_OBJECT
public:
    explicit NotificationSettingsPage(QWidget* parent = nullptr);
    ~NotificationSettingsPage() override;

    SettingsSwitch* incomingCallSwitch() const { return callSwitch_; }
    SettingsSwitch* incomingMessagesSwitch() const { return messagesSwitch_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsSwitch* callSwitch_ = nullptr;
    SettingsSwitch* messagesSwitch_ = nullptr;
    Subscription callSub_;
    Subscription messagesSub_;
    Subscription errorSub_;
};
