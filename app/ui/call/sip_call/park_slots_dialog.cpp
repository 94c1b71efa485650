/*
 * Builds a dialog whose tiles follow the parking slots and whose result is the code of the chosen
 * tile. show() opens it; a tile's action pops it with a code, Cancel pops it without one, and
 * show() turns either outcome into the optional given to its callback. Tiles are created only in
 * rebuild(), which the slot subscription triggers.
 */
#include "ui/call/sip_call/park_slots_dialog.h"

#include "res/theme/quorvix_colors_x.h"
#include "sip/desktop/desktop_parking_slots.h"
#include "ui/base/text/tx_text.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/call_text_button.h"
#include "ui/call/call_texts.h"
#include "ui/call/sip_call/slot_tile.h"
#include "ui/common/navigation/desktop_dialog_view.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The header's parking icon in the primary colour.
class ParkingIcon : public QWidget {
public:
    explicit ParkingIcon(QWidget* parent) : QWidget(parent) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        CallGlyphs::parking().paint(p, QRectF(rect()), QuorvixColorsX::colors(this).primary);
    }
};

}  // namespace

ParkSlotsDialog::ParkSlotsDialog(DesktopParkingSlots& parking, QWidget* parent) : QWidget(parent), slots_(parking)
{
    setObjectName(QStringLiteral("ParkSlotsDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(14);
    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    header->addWidget(new ParkingIcon(this));
    TXText::Style title;
    title.size = 16;
    title.weight = 700;
    header->addWidget(new TXText(callStrings().parkCallTitle(), title, this), 1);
    column->addLayout(header);
    grid_ = new QGridLayout();
    grid_->setHorizontalSpacing(10);
    grid_->setVerticalSpacing(10);
    column->addLayout(grid_);
    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    // Becomes null when the dialog is destroyed, so a late click or slot change does nothing.
    QPointer<ParkSlotsDialog> self(this);
    cancel_ = new CallTextButton(callText(StringKey::cancel), softphoneSlot(&QuorvixColors::primary), [self] {
        if (self) NavigationUtils::pop(self);
    }, this);
    footer->addWidget(cancel_);
    column->addLayout(footer);
    // Subscribed after the layout is built, because rebuild() puts its tiles into grid_ and must
    // not run before that exists.
    subscription_ = slots_.parkSlots().listen([self](const QList<ParkSlot>&) {
        if (self) self->rebuild();
    });
}

ParkSlotsDialog::~ParkSlotsDialog()
{
    subscription_.cancel();
}

void ParkSlotsDialog::rebuild()
{
    // Deletion waits for the event loop, so a tile whose click is still being handled is not
    // destroyed under its own handler. tiles_ is emptied at once and lists only the new tiles.
    for (SlotTile* t : tiles_) t->deleteLater();
    tiles_.clear();
    const QList<ParkSlot> parking = slots_.currentSlots();
    QPointer<ParkSlotsDialog> self(this);
    for (int i = 0; i < parking.size(); ++i) {
        // Copied into the action, so the tile returns the code it was built with even if the slot
        // list changes later.
        const QString code = parking[i].code;
        auto* tile = new SlotTile(parking[i], [self, code] {
            if (self) NavigationUtils::pop(self, code);
        }, this);
        tiles_ << tile;
        // Two columns, filled row by row: index 2 goes to row 1, column 0, and index 3 to row 1,
        // column 1.
        grid_->addWidget(tile, i / 2, i % 2);
    }
}

void ParkSlotsDialog::show(QWidget* context, std::function<void(std::optional<QString>)> chosen,
                           DesktopParkingSlots* parking)
{
    auto* dialog = new ParkSlotsDialog(parking ? *parking : DesktopParkingSlots::instance());
    const bool shown = showDesktopDialog(context, dialog, QSize(440, 400), [chosen](const QVariant& result) {
        // A pop without a code arrives as an empty string, which is reported as no choice.
        const QString code = result.toString();
        if (chosen) chosen(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    });
    // Answers here when the dialog could not be shown, so the caller is not left waiting.
    if (!shown && chosen) chosen(std::nullopt);
}
