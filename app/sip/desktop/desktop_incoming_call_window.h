#pragma once

#include "sip/desktop/incoming_call_card_data.h"
#include "utils/rx/behavior_subject.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class WindowManager;

// Turns the main window into the compact incoming-call card and back. While
// the card is up the application keeps running in the main window: the root
// view lays the pages out at the saved size, hidden, and draws the card over
// the whole window (see IncomingCallCardLayer). The card value is present
// while the card is shown.
//
// Where the window system does not let a client place or raise its own
// window (Wayland), show() leaves the window as it is: the desktop
// notification stands in for the card.
//
// One instance for the process (instance()); everything runs on the UI
// event loop. show() and dismiss() run strictly one after the other.
class DesktopIncomingCallWindow {
public:
    static constexpr QSize kCardSize{320, 64};
    // The main window's minimum size, given back when the card goes.
    static constexpr QSize kNormalMinimumSize{960, 680};

    static DesktopIncomingCallWindow& instance();

    // For tests: over the given window (none: the process's main window,
    // looked up at each use).
    explicit DesktopIncomingCallWindow(std::shared_ptr<WindowManager> windowManager);
    DesktopIncomingCallWindow(const DesktopIncomingCallWindow&) = delete;
    DesktopIncomingCallWindow& operator=(const DesktopIncomingCallWindow&) = delete;

    // The card being shown, none in the normal form.
    BehaviorSubject<std::optional<IncomingCallCardData>>& cardStream() { return card_; }

    // The card's buttons; set by the call manager.
    void setOnAccept(std::function<void()> action) { onAccept_ = std::move(action); }
    void setOnDecline(std::function<void()> action) { onDecline_ = std::move(action); }
    // Called by the card's buttons: the action when set.
    void accept();
    void decline();

    // Shows the card for this caller (nothing when a card is up already or
    // the window is in full screen). `done` runs once it has run.
    void show(const QString& name, const QString& number, std::function<void()> done = {});
    // Leaves the card (nothing when none is up): with `expand` the window
    // comes back at its former bounds in front and focused; without, exactly
    // as it was (minimised, hidden, maximised or normal).
    void dismiss(bool expand, std::function<void()> done = {});
    bool isActive() const { return card_.hasValue() && card_.value().has_value(); }

    // Builds the card's view for the root view's card layer.
    using CardFactory = std::function<QWidget*(const IncomingCallCardData&, QWidget* parent)>;
    void setCardFactory(CardFactory factory) { cardFactory_ = std::move(factory); }
    const CardFactory& cardFactory() const { return cardFactory_; }

    // What the last entry saved (kept after the exit).
    std::optional<QRect> savedBounds() const { return savedBounds_; }
    bool wasMinimized() const { return wasMinimized_; }
    bool wasVisible() const { return wasVisible_; }
    bool wasMaximized() const { return wasMaximized_; }

private:
    DesktopIncomingCallWindow();

    std::shared_ptr<WindowManager> window() const;
    void enqueue(std::function<void()> step, std::function<void()> done);
    void enter(const QString& name, const QString& number);
    void exit(bool expand);

    std::shared_ptr<WindowManager> windowManager_;
    BehaviorSubject<std::optional<IncomingCallCardData>> card_{std::nullopt};
    CardFactory cardFactory_;
    std::function<void()> onAccept_;
    std::function<void()> onDecline_;
    std::optional<QRect> savedBounds_;
    bool wasMinimized_ = false;
    bool wasVisible_ = true;
    bool wasMaximized_ = false;
    // The chain of window changes: each step runs after the one before it.
    std::deque<std::function<void()>> pending_;
    bool running_ = false;
};
