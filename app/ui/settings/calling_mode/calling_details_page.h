#pragma once

#include "ui/settings/calling_mode/calling_details_parts.h"

#include <QWidget>

class QVBoxLayout;
class TXText;

// A page that explains a calling mode: a settings sheet whose column holds
// texts built from CallingDetailsParts, set again on a language change.
// No controls.
class CallingDetailsPage : public QWidget {
    Q_OBJECT
public:
    CallingDetailsPage(CallingDetailsParts::Text title, QWidget* parent);

protected:
    // Where a page adds its parts; it calls retext() once they are in.
    QWidget* body() const { return body_; }
    QVBoxLayout* column() const { return column_; }
    CallingDetailsParts& parts() { return parts_; }
    void retext();

    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CallingDetailsParts::Text title_;
    TXText* titleText_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    CallingDetailsParts parts_;
};
