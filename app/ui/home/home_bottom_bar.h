#pragma once

#include <QWidget>

#include <array>

class DesktopColorTransition;

// The bottom bar of the home shell's narrow layout (below 640 pixels, which
// the desktop window only takes while the compact call card shows): Calls,
// Conversations (unread badge), Fax and Settings (settings badge) in four
// entries of equal width. No Contacts and no Phone entry.
class HomeBottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    static constexpr int kPillMs = 200;
    // The slots of the four entries, left to right.
    static constexpr std::array<int, 4> kSlots = {0, 1, 2, 3};

    explicit HomeBottomBar(QWidget* parent = nullptr);

    void setCurrentIndex(int slot);
    void setSlotEnabled(int slot, bool enabled);
    void setUnreadCount(int count);
    void setSettingsBadge(int count);

    int currentIndex() const { return current_; }
    bool isSlotEnabled(int slot) const { return enabled_.at(slot); }
    // The entry's area (tests click it).
    QRect entryRect(int position) const;

    QSize sizeHint() const override;

signals:
    void pageSelected(int slot);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int current_ = 0;
    std::array<bool, 5> enabled_{true, true, true, true, true};
    int unread_ = 0;
    int settingsBadge_ = 0;
    DesktopColorTransition* colors_;
};
