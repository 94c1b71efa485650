#pragma once

#include "sip/desktop/incoming_call_card_data.h"
#include "utils/rx/behavior_subject.h"

#include <functional>
#include <optional>

class QWidget;

// Turns the main window into the compact incoming-call card and back. The
// card value is present while the card is shown.
class DesktopIncomingCallWindow {
public:
    static DesktopIncomingCallWindow& instance();

    BehaviorSubject<std::optional<IncomingCallCardData>>& cardStream() { return card_; }

    // Builds the card's view for the root view's card layer.
    using CardFactory = std::function<QWidget*(const IncomingCallCardData&, QWidget* parent)>;
    void setCardFactory(CardFactory factory) { cardFactory_ = std::move(factory); }
    const CardFactory& cardFactory() const { return cardFactory_; }

private:
    BehaviorSubject<std::optional<IncomingCallCardData>> card_{std::nullopt};
    CardFactory cardFactory_;
};
