#pragma once

#include "sip/desktop/incoming_call_card_data.h"
#include "utils/rx/subscription.h"

#include <QPointer>
#include <QWidget>

#include <optional>

// Lays the compact incoming-call card over the pages. While a card is shown
// the pages stay mounted but hidden, at the window size saved in the card
// data, so they keep their layout and state.
class IncomingCallCardLayer : public QWidget {
    Q_OBJECT
public:
    IncomingCallCardLayer(QWidget* pages, QWidget* parent = nullptr);

    void setCard(const std::optional<IncomingCallCardData>& card);
    QWidget* pages() const { return pages_; }
    QWidget* card() const { return card_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();

    QPointer<QWidget> pages_;
    QPointer<QWidget> card_;
    std::optional<IncomingCallCardData> data_;
};
