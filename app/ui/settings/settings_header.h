#pragma once

#include "domain/models/user.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// The top of the settings page: the signed-in user's avatar with initials,
// full name and e-mail, and the chip of the own line (status dot, label,
// chevron) that opens its status sheet. Empty until the user is known.
// Names come from the service and are drawn as plain text.
class SettingsHeader : public QWidget {
    Q_OBJECT
public:
    explicit SettingsHeader(QWidget* parent = nullptr);

    void setUser(const std::optional<User>& user);
    // The chip: its label (none hides it) and dot colour.
    void setChip(const QString& label, const QColor& dot);
    void setOnChipClicked(std::function<void()> action) { onChip_ = std::move(action); }

    QString chipLabel() const { return chipLabel_; }
    QColor chipDot() const { return dot_; }
    QRect chipRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(200, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<User> user_;
    QString chipLabel_;
    QColor dot_;
    std::function<void()> onChip_;
};
