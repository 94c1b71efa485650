#pragma once

class QHBoxLayout;
class TXButton;
class QWidget;

namespace FormButtons {

// Cancel (primary text on the card background) and the filled NEXT at the
// two ends of a row, each a third of the row.
QHBoxLayout* row(TXButton* cancel, TXButton* next);
// Gives `cancel` its look: primary text on the card background.
void styleCancel(TXButton* cancel);

}  // namespace FormButtons
