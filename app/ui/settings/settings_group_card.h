#pragma once

#include <QWidget>

class QVBoxLayout;

// A group of settings entries: a rounded card with a thin border; the
// entries are separated by thin lines that start after the icon column.
class SettingsGroupCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGroupCard(QWidget* parent = nullptr);

    void addEntry(QWidget* entry);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};
