#pragma once

#include "ui/settings/calling_mode/calling_details_parts.h"

#include <QWidget>

class TXText;

// What VoIP mode is, with its advantages and disadvantages. No controls.
class CallingDetailsVoIPPage : public QWidget {
    Q_OBJECT
public:
    explicit CallingDetailsVoIPPage(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();

    TXText* title_ = nullptr;
    CallingDetailsParts parts_;
};
