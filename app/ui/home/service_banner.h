#pragma once

#include <QWidget>

class TXText;

// The strip over the pages while the service cannot be reached: a warning
// sign and the text on red, across the pages and the softphone column. It
// takes its own room at the top, so it covers nothing of the page below.
class ServiceBanner : public QWidget {
    Q_OBJECT
public:
    explicit ServiceBanner(QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retext();

    TXText* text_ = nullptr;
};
