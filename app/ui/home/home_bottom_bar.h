#pragma once

#include <QWidget>

#include <array>

class DesktopColorTransition;

// The bottom bar of the home shell's narrow layout (a window below 640
// pixels wide): Calls, Conversations (unread badge), Contacts, Fax, Phone and
// Settings (settings badge) in six entries of equal width, the same entries
// as the side navigation. Phone shows or hides the softphone, which then
// stands in the pages' place; it is marked while the softphone is in front
// and carries a dot while a call goes on behind a page.
class HomeBottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    static constexpr int kPillMs = 200;
    // The Phone entry among the slots.
    static constexpr int kPhone = -1;
    // The entries, left to right: page slots and the Phone entry.
    static constexpr std::array<int, 6> kEntries = {0, 1, 4, 2, kPhone, 3};

    explicit HomeBottomBar(QWidget* parent = nullptr);

    // The current page's slot (-1: none, the softphone is in front).
    void setCurrentIndex(int slot);
    void setSlotEnabled(int slot, bool enabled);
    void setUnreadCount(int count);
    void setSettingsBadge(int count);
    // Whether the softphone is in front and whether a call goes on.
    void setSoftphone(bool inFront, bool inCall);

    int currentIndex() const { return current_; }
    bool isSlotEnabled(int slot) const { return enabled_.at(slot); }
    bool isSoftphoneInFront() const { return softphoneInFront_; }
    bool hasCallDot() const { return inCall_ && !softphoneInFront_; }
    // The position of an entry (a slot or kPhone) in kEntries.
    static int positionOf(int entry);
    // The entry's area (tests click it).
    QRect entryRect(int position) const;
    // The label drawn under an entry at the bar's width: a size smaller
    // when it does not fit, elided only when it fits at no size.
    QString shownLabel(int position) const;
    QFont labelFont(int position) const;

    QSize sizeHint() const override;

signals:
    void pageSelected(int slot);
    void softphoneToggled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool isSelected(int entry) const;
    QString label(int entry) const;

    int current_ = 0;
    std::array<bool, 5> enabled_{true, true, true, true, true};
    int unread_ = 0;
    int settingsBadge_ = 0;
    bool softphoneInFront_ = false;
    bool inCall_ = false;
    DesktopColorTransition* colors_;
};
