#pragma once

#include <QWidget>

// The page a completed sign-in (or a resumed one) leads to. For now it shows
// only the application's toolbar on an empty card: the home shell with its
// pages takes its place.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
