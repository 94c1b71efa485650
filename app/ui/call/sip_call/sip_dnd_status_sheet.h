#pragma once

#include <QWidget>

class SoftphonePillButton;

// The do-not-disturb sheet: incoming calls are not received while it is on;
// a Close button and no other action.
class SipDndStatusSheet : public QWidget {
    Q_OBJECT
public:
    explicit SipDndStatusSheet(QWidget* parent = nullptr);
    SoftphonePillButton* closeButton() const { return close_; }

private:
    SoftphonePillButton* close_;
};
