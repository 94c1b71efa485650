#pragma once

#include "sip/desktop/incoming_call_card_data.h"
#include "ui/base/desktop/desktop_window_drag_area.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>

#include <functional>

// A round 34 x 34 action of the card: an 18-pixel white glyph on a theme
// colour; its label is the accessible name.
class RoundAction : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { decline, accept };
    RoundAction(Kind kind, std::function<void()> action, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    QSize sizeHint() const override { return {34, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retext();

    Kind kind_;
    std::function<void()> action_;
};

// The compact incoming-call card that fills the 320 x 64 window: the logo,
// the caller's name and "Incoming Call · number", and the Decline and Accept
// buttons. Dragging the card moves the window.
class DesktopIncomingCallCard : public DesktopWindowDragArea {
    Q_OBJECT
public:
    DesktopIncomingCallCard(const IncomingCallCardData& data, std::function<void()> onAccept,
                            std::function<void()> onDecline, QWidget* parent = nullptr);

    // The first line: the name, or the number when the name is empty.
    static QString titleText(const QString& name, const QString& number);
    // The second line: "Incoming Call · <number>", or "Incoming Call" alone
    // when the number is empty or the first line already shows it.
    static QString subtitleText(const QString& name, const QString& number);

    RoundAction* declineButton() const { return decline_; }
    RoundAction* acceptButton() const { return accept_; }
    const IncomingCallCardData& data() const { return data_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The card never maximises the window.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    IncomingCallCardData data_;
    QPointer<RoundAction> decline_;
    QPointer<RoundAction> accept_;
};
