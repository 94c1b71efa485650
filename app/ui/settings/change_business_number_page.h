#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/settings/business_number_config.h"
#include "ui/settings/change_business_number_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class DestinationPickerView;

// Picks the default business number for outbound calls; closes with true
// once it is stored. A choice that cannot be stored is reported and the
// page stays.
class ChangeBusinessNumberPage : public QWidget, public StateWithBloC<ChangeBusinessNumberBloC> {
    Q_OBJECT
public:
    explicit ChangeBusinessNumberPage(BusinessNumberConfigRef config, QWidget* parent = nullptr);
    ~ChangeBusinessNumberPage() override;

    DestinationPickerView* picker() const { return picker_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BusinessNumberConfigRef config_;
    DestinationPickerView* picker_ = nullptr;
    Subscription rowsSub_;
};
