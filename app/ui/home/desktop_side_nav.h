#pragma once

#include <QWidget>

#include <array>

class DesktopSidebarProfile;
class QStackedWidget;
class SideNavItem;

// The side navigation of the home shell's desktop layout, 232 wide (64 when
// compact), with a border on its right: the title-bar strip, the logo (a
// drag strip when compact), the entries Calls, Conversations (unread badge),
// Contacts and Fax in a scrolling list, then the Phone entry, Settings
// (settings badge) and the profile card. It holds no state of its own: the
// home page tells it what to show and hears its clicks.
class DesktopSideNav : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 232;
    static constexpr int kCompactWidth = 64;
    static constexpr int kLogoWidth = 108;
    static constexpr int kTooltipMs = 400;
    static constexpr int kPhoneTooltipMs = 600;
    static constexpr int kLogoAreaHeight = 52;

    explicit DesktopSideNav(QWidget* parent = nullptr);

    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    void setCurrentIndex(int slot);
    // Calls, Conversations and Fax are locked without their role.
    void setSlotEnabled(int slot, bool enabled);
    void setUnreadCount(int count);
    void setSettingsBadge(int count);
    void setSoftphone(bool open, bool inCall);

    // The entry of a slot (HomeTab), and the Phone entry.
    SideNavItem* item(int slot) const { return items_.at(slot); }
    SideNavItem* phoneItem() const { return phone_; }
    DesktopSidebarProfile* profile() const { return profile_; }
    // The logo's image path in the dark or light theme, and for the theme now.
    static QString logoPath(bool dark);
    static QString currentLogoPath();

signals:
    void pageSelected(int slot);
    void softphoneToggled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool compact_ = false;
    std::array<SideNavItem*, 5> items_{};
    SideNavItem* phone_ = nullptr;
    DesktopSidebarProfile* profile_ = nullptr;
    QStackedWidget* head_ = nullptr;
    QWidget* logoArea_ = nullptr;
};
