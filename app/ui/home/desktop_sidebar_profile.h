#pragma once

#include "domain/models/user.h"

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

// The card at the foot of the side navigation: who is signed in (avatar
// with initials, full name, e-mail) and the telephone line (a chip with the
// extension or the calling mode and a coloured status dot; a click opens the
// line's status sheet). Compact, it is the avatar with the status dot and a
// tooltip. Names come from the service and are drawn as plain text.
class DesktopSidebarProfile : public QWidget {
    Q_OBJECT
public:
    // The line's state as the registration indicator publishes it.
    struct LineStatus {
        // The own extension in VoIP mode, the cellular-mode text in cellular
        // mode, else empty.
        QString label;
        bool voipMode = false;
        QColor dotColor;
    };

    static constexpr int kExpandedHeight = 118;
    static constexpr int kCompactSize = 48;
    static constexpr int kTooltipMs = 400;

    explicit DesktopSidebarProfile(bool compact, QWidget* parent = nullptr);

    // Compact and full form share the user and the line state.
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }

    // The indicator's latest value; none before its first one.
    void setLineStatus(std::optional<LineStatus> status);
    const std::optional<LineStatus>& lineStatus() const { return status_; }
    // Opens the line's status sheet (set by the indicator's owner).
    void setOnStatusClicked(std::function<void()> action) { onStatusClicked_ = std::move(action); }

    // Loads the signed-in user once.
    void loadUser();
    const std::optional<User>& user() const { return user_; }

    // What the card shows.
    QString initialsText() const;
    QString nameText() const;
    QString emailText() const;
    // The chip's text; empty when no chip is drawn.
    QString chipText() const;
    QString tooltipText() const;
    // Where a click opens the status sheet (the chip, or the avatar when compact).
    QRect statusHitRect() const;

    // Initials of a full name: the first letters of its first and last
    // words, upper-cased; one letter for a single word; "?" when empty.
    static QString initials(const QString& fullName);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintAvatar(QPainter& p, const QPointF& center) const;
    void paintFull(QPainter& p);
    void paintCompact(QPainter& p);
    QRectF avatarRect() const;
    QRectF chipRect() const;
    void updateLayout();

    bool compact_;
    std::optional<User> user_;
    std::optional<LineStatus> status_;
    std::function<void()> onStatusClicked_;
    QTimer tooltipTimer_;
};
