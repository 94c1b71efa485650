#pragma once

#include "res/theme/quorvix_colors.h"
#include "ui/base/desktop/desktop_glyph.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CircularProgress;

// One entry of a settings group: a tinted 30-px icon tile, the title and an
// optional subtitle, and at the right a chevron (the entry acts on a
// click), a lock (the user's role does not allow it; a click does
// nothing), nothing, or a control of its own. The loading form shows a
// spinner in place of the icon, no subtitle, and does nothing on a click.
class SettingsEntryRow : public QWidget {
    Q_OBJECT
public:
    enum class Trailing { chevron, lock, none, widget };

    SettingsEntryRow(const DesktopGlyph& icon, const QString& title, QWidget* parent = nullptr);

    void setIcon(const DesktopGlyph& icon);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setTrailing(Trailing trailing, QWidget* control = nullptr);
    void setLoading(bool loading);
    bool loading() const { return loading_; }
    // Icon and title in this colour slot (the sign-out entry).
    void setAccent(std::optional<QuorvixColors::Slot> slot);
    void setOnClick(std::function<void()> action) { onClick_ = std::move(action); }

    QString title() const { return title_; }
    QString subtitle() const { return loading_ ? QString() : subtitle_; }
    Trailing trailing() const { return trailing_; }
    bool isLoading() const { return loading_; }
    // Whether a click does something now.
    bool acts() const;
    // A click as the user makes it.
    void click();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateCursor();
    void placeChildren();

    DesktopGlyph icon_;
    QString title_;
    QString subtitle_;
    Trailing trailing_ = Trailing::chevron;
    QWidget* control_ = nullptr;
    CircularProgress* spinner_ = nullptr;
    bool loading_ = false;
    bool hovered_ = false;
    std::optional<QuorvixColors::Slot> accent_;
    std::function<void()> onClick_;
};
