#pragma once

#include <QWidget>

class SoftphonePillButton;

// The cellular-mode sheet: what the mode does, its advantages and
// disadvantages and what it needs, with a Close button and no other action.
class SipCellularStatusSheet : public QWidget {
    Q_OBJECT
public:
    explicit SipCellularStatusSheet(QWidget* parent = nullptr);
    SoftphonePillButton* closeButton() const { return close_; }

private:
    SoftphonePillButton* close_;
};
