#pragma once

#include "utils/rx/subscription.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DesktopParkingSlots;
class QGridLayout;
class SlotTile;

// The park-slot chooser of the full-screen call page: the four slots as
// tiles (rebuilt while the slots change), of which a free one can be chosen.
class ParkSlotsDialog : public QWidget {
    Q_OBJECT
public:
    explicit ParkSlotsDialog(DesktopParkingSlots& parking, QWidget* parent = nullptr);
    ~ParkSlotsDialog() override;

    // Opens the chooser over the window of `context`; `chosen` receives the
    // chosen free slot's code, or none when it was closed without a choice.
    static void show(QWidget* context, std::function<void(std::optional<QString>)> chosen,
                     DesktopParkingSlots* parking = nullptr);

    const QList<SlotTile*>& tiles() const { return tiles_; }
    QWidget* cancelButton() const { return cancel_; }

private:
    void rebuild();

    DesktopParkingSlots& slots_;
    QGridLayout* grid_;
    QList<SlotTile*> tiles_;
    QWidget* cancel_;
    Subscription subscription_;
};
