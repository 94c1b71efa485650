#pragma once

#include "di/company_links.h"
#include "domain/models/destination.h"
#include "domain/models/user.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/call/sip_call/sip_connecting_info_model.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/settings/settings_bloc.h"
#include "utils/rx/subscription.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopToolbar;
class QScrollArea;
class QVBoxLayout;
class SettingsDomainCard;
class SettingsEntryRow;
class SettingsHeader;
class SettingsSwitch;
class SipConnectingIndicatorBloC;
class TXText;

// The settings hub of the home shell: who is signed in and the own line's
// status, the domain switcher, the grouped entries (do-not-disturb,
// notifications, calling, texting, billing, security, appearance and
// language, help pages, sign-out) and the version footer. Entries a role
// does not allow show a lock; entries whose value is on the way show a
// spinner.
class SettingsPage : public QWidget, public StateWithBloC<SettingsBloC> {
    Q_OBJECT
public:
    enum class Entry {
        doNotDisturb,
        notificationSettings,
        callingMode,
        backgroundCalls,
        audioDevices,
        callForwarding,
        callSummary,
        smsSettings,
        billing,
        security,
        appearance,
        language,
        faqs,
        legalTerms,
        privacy,
        contactUs,
        logout,
    };

    explicit SettingsPage(QWidget* parent = nullptr);
    ~SettingsPage() override;

    // The entry's row, or null while it is not shown.
    SettingsEntryRow* entryRow(Entry entry) const;
    SettingsSwitch* dndSwitch() const { return dndSwitch_; }
    SettingsHeader* header() const { return header_; }
    // The domain switcher, or null while it is hidden.
    SettingsDomainCard* domainCard() const;
    QString footerVersionText() const;
    // Whether the notification banner is shown.
    bool showsBanner() const;

    // A pick in the domain menu.
    void chooseDomain(const QString& name);
    // The voice destinations last loaded (the call-forwarding page's).
    std::optional<QList<Destination>> voiceDestinations() const { return bloc->destinations(); }
    // A sub-page opened through SettingsRoutes closed with `result`.
    void subPageClosed(const QVariant& result);

    // The address a web entry opens.
    static QUrl addressOf(Entry entry);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct EntryLook {
        DesktopGlyph icon;
        QString title;
    };
    static EntryLook lookOf(Entry entry);
    // Built once; later changes (role, language, entries found to apply)
    // update what it holds.
    void buildContent();
    void retext();
    // The do-not-disturb row's switch with the call role, its lock without.
    void showDndControl(bool callAccess);
    void refresh();
    void refreshHeader();
    void afterPermissions(bool withCallingMode);
    void open(Entry entry);
    void openWeb(Entry entry);
    void onDndStored(bool on);
    void openRoute(const std::function<void(QWidget*)>& route, std::function<void(const QVariant&)> onClosed);
    SettingsEntryRow* addEntry(QWidget* group, Entry entry);

    std::shared_ptr<SipConnectingIndicatorBloC> connBloc_;
    CompanyLinks links_;
    QString appName_;
    QString appVersion_;
    bool bannerDismissed_ = false;
    bool showBackgroundCallsEntry_ = false;
    std::optional<User> user_;
    std::optional<SipConnectingInfoModel> line_;
    std::function<void(const QVariant&)> pendingClose_;

    DesktopToolbar* toolbar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    SettingsHeader* header_ = nullptr;
    QPointer<SettingsDomainCard> domainCard_;
    QWidget* banner_ = nullptr;
    SettingsSwitch* dndSwitch_ = nullptr;
    TXText* versionText_ = nullptr;
    TXText* copyrightText_ = nullptr;
    TXText* rightsText_ = nullptr;
    QList<QPair<Entry, QPointer<SettingsEntryRow>>> rows_;

    Subscription userSub_;
    Subscription lineSub_;
    Subscription dndSub_;
    Subscription dndToastSub_;
    Subscription domainsSub_;
    Subscription forwardingSub_;
    Subscription businessSub_;
    Subscription modeSub_;
    Subscription balanceSub_;
    Subscription permissionSub_;
    Subscription appSettingSub_;
    Subscription logoutSub_;
    Subscription errorSub_;
    Subscription themeSub_;
    Subscription languageSub_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
