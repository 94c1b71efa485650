#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/settings/call_forwarding/call_forwarding_bloc.h"
#include "ui/settings/call_forwarding/forwarding_number_sheet.h"
#include "utils/rx/subscription.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;
class SettingsSwitch;
class TextEditingController;
class TXText;

// Forwarding of the company's voice numbers: a switch per number; switching
// on asks for the number to forward to. Each change is sent at once. The
// page closes with true when at least one change was saved during the
// visit, else false; the records handed in are updated with what was saved.
class CallForwardingPage : public QWidget, public StateWithBloC<CallForwardingBloC> {
    Q_OBJECT
public:
    explicit CallForwardingPage(std::shared_ptr<QList<Destination>> destinations, QWidget* parent = nullptr);
    ~CallForwardingPage() override;

    // The rows' switches, in order.
    QList<SettingsSwitch*> switches() const;
    bool saved() const { return saved_; }
    // The forwarding popup last opened (null once closed).
    ForwardingNumberSheet* sheet() const { return sheet_; }
    // Opens the forwarding popup for row `row`, as switching it on does.
    void openSheet(int row);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showRows(const CallForwardingBloC::Rows& rows);

    TXText* title_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<SettingsSwitch*> switches_;
    TextEditingController* number_ = nullptr;
    QPointer<ForwardingNumberSheet> sheet_;
    bool saved_ = false;
    bool closing_ = false;

    Subscription rowsSub_;
    Subscription savedSub_;
    Subscription errorSub_;
};
