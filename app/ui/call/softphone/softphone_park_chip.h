#pragma once

#include "sip/desktop/park_slot.h"
#include "ui/base/desktop/desktop_button_base.h"
#include "ui/call/softphone/softphone_panel_model.h"

// One park slot in the softphone's parked-calls section: its position and
// the parked caller ("Busy" without one) or "Free". A busy chip retrieves
// the call (warning colours); a free one parks the current call while one
// is up (primary colours) and does nothing otherwise.
class SoftphoneParkChip : public DesktopButtonBase {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;

    explicit SoftphoneParkChip(QWidget* parent = nullptr);

    void setSlot(const ParkSlot& slot, SoftphonePanelModel::ChipAction action, Action onClick);
    const ParkSlot& parkSlot() const { return slot_; }
    SoftphonePanelModel::ChipAction chipAction() const { return action_; }
    // "Busy" or the caller for a busy slot, "Free" for a free one.
    QString label() const;
    QString tooltipText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ParkSlot slot_;
    SoftphonePanelModel::ChipAction action_ = SoftphonePanelModel::ChipAction::none;
};
