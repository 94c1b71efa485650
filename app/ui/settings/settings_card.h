#pragma once

#include <QWidget>

// A bordered card with rounded corners on the card background colour; its
// children are laid out on it.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
