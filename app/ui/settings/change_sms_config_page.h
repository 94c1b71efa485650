#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/settings/change_sms_config_number_bloc.h"
#include "ui/settings/destination_picker_page.h"
#include "utils/rx/subscription.h"

// Picks the favourite texting number; closes with true once the service
// accepted it. While the choice is sent a layer covers the rows; a failure
// shows as a snackbar and the old choice stays marked.
class ChangeSMSConfigPage : public DestinationPickerPage, public StateWithBloC<ChangeSMSConfigNumberBloC> {
    Q_OBJECT
public:
    explicit ChangeSMSConfigPage(BusinessNumberConfigRef config, QWidget* parent = nullptr);

protected:
    void picked(const Destination& destination) override;

private:
    Subscription rowsSub_;
    Subscription savedSub_;
    Subscription errorSub_;
};
