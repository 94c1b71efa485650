/*
 * Switches between the pages and one card, both children of this layer. setCard() rebuilds the
 * card for new data and layoutChildren() places both, again on each resize.
 */
#include "ui/common/incoming_call_card_layer.h"

#include "sip/desktop/desktop_incoming_call_window.h"

IncomingCallCardLayer::IncomingCallCardLayer(QWidget* pages, QWidget* parent) : QWidget(parent), pages_(pages)
{
    pages_->setParent(this);
    layoutChildren();
}

void IncomingCallCardLayer::setCard(const std::optional<IncomingCallCardData>& card)
{
    if (card == data_) return;
    data_ = card;
    // card_ is a QPointer, so it becomes null here and layoutChildren() finds no stale card.
    delete card_;
    if (data_) {
        const auto& factory = DesktopIncomingCallWindow::instance().cardFactory();
        card_ = factory ? factory(*data_, this) : new QWidget(this);
        card_->setParent(this);
        card_->show();
        card_->raise();
        pages_->hide();
    } else {
        pages_->show();
    }
    layoutChildren();
}

void IncomingCallCardLayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void IncomingCallCardLayer::layoutChildren()
{
    if (data_) {
        // The saved size holds even while this layer itself shrinks to the card.
        pages_->setGeometry(0, 0, data_->savedWindowWidth, data_->savedWindowHeight);
        if (card_) card_->setGeometry(rect());
    } else {
        pages_->setGeometry(rect());
    }
}
