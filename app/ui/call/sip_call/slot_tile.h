#pragma once

#include "sip/desktop/park_slot.h"
#include "ui/base/desktop/desktop_button_base.h"

// One slot in the park-slot chooser: a small badge with the position,
// "Position n · code", and the caller ("Busy" without one) or "Free". Only
// a free tile reacts.
class SlotTile : public DesktopButtonBase {
    Q_OBJECT
public:
    SlotTile(const ParkSlot& slot, Action onChoose, QWidget* parent = nullptr);
    const ParkSlot& parkSlot() const { return slot_; }
    QString firstLine() const;
    QString secondLine() const;
    QSize sizeHint() const override { return {190, 58}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ParkSlot slot_;
};
