/*
 * Lays out two buttons in a row with stretch factors 33, 34 and 33, so the gap takes the middle
 * third.
 */
#include "ui/billing/new_payment/form_buttons.h"

#include "ui/base/buttons/tx_button.h"

#include <QHBoxLayout>

namespace FormButtons {

QHBoxLayout* row(TXButton* cancel, TXButton* next)
{
    // Created without a parent, so the caller has to add it to a layout or widget.
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cancel, 33);
    layout->addStretch(34);
    layout->addWidget(next, 33);
    return layout;
}

void styleCancel(TXButton* cancel)
{
    cancel->setBackgroundSlot(&QuorvixColors::cardBackground);
}

}  // namespace FormButtons
