#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/settings/change_business_number_bloc.h"
#include "ui/settings/destination_picker_page.h"
#include "utils/rx/subscription.h"

// Picks the default business number for outbound calls; closes with true
// once it is stored. A choice that cannot be stored is reported and the
// page stays.
class ChangeBusinessNumberPage : public DestinationPickerPage, public StateWithBloC<ChangeBusinessNumberBloC> {
    Q_OBJECT
public:
    explicit ChangeBusinessNumberPage(BusinessNumberConfigRef config, QWidget* parent = nullptr);

protected:
    void picked(const Destination& destination) override;

private:
    Subscription rowsSub_;
};
