#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/settings/business_number_config.h"
#include "ui/settings/change_sms_config_number_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class DestinationPickerView;

// Picks the favourite texting number; closes with true once the service
// accepted it. While the choice is sent a layer covers the rows; a failure
// shows as a snackbar and the old choice stays marked.
class ChangeSMSConfigPage : public QWidget, public StateWithBloC<ChangeSMSConfigNumberBloC> {
    Q_OBJECT
public:
    explicit ChangeSMSConfigPage(BusinessNumberConfigRef config, QWidget* parent = nullptr);
    ~ChangeSMSConfigPage() override;

    DestinationPickerView* picker() const { return picker_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BusinessNumberConfigRef config_;
    DestinationPickerView* picker_ = nullptr;
    Subscription rowsSub_;
    Subscription savedSub_;
    Subscription errorSub_;
};
