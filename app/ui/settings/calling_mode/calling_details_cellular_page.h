#pragma once

#include "ui/settings/calling_mode/calling_details_parts.h"

#include <QWidget>

class TXText;

// What cellular mode is, how it works, its advantages, disadvantages and what
// it needs. No controls.
class CallingDetailsCellularPage : public QWidget {
    Q_OBJECT
public:
    explicit CallingDetailsCellularPage(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();

    TXText* title_ = nullptr;
    CallingDetailsParts parts_;
};
