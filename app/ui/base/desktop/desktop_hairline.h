#pragma once

#include <QWidget>

// A full-width line in the divider colour, `thickness` high (0.5 drawn as a
// hairline).
class DesktopHairline : public QWidget {
    Q_OBJECT
public:
    explicit DesktopHairline(qreal thickness = 0.5, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal thickness_;
};
