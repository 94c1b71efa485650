#include "ui/home/home_page.h"

#include "access/access_manager.h"
#include "domain/models/base_contact.h"
#include "plugins/oem_autostart_plugin.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "sip/desktop/desktop_incoming_call_notifier.h"
#include "sip/desktop/desktop_softphone.h"
#include "ui/call/softphone/softphone_panel.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/home/desktop_side_nav.h"
#include "ui/home/home_bottom_bar.h"
#include "ui/home/home_slot_pages.h"
#include "ui/home/home_tab.h"
#include "ui/home/service_banner.h"
#include "ui/upgrade_version/upgrade_version_page.h"
#include "ui/common/sign_out_notice.h"
#include "utils/one_shot_timer_impl.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

std::shared_ptr<AccessManager> accessManager()
{
    Injector* injector = Injector::instance();
    return injector ? injector->getOptionalDependency<AccessManager>() : nullptr;
}

bool granted(int slot)
{
    const auto access = accessManager();
    return HomeTabs::isGranted(slot, access.get());
}

std::function<std::unique_ptr<OneShotTimer>()>& timerFactory()
{
    static std::function<std::unique_ptr<OneShotTimer>()> factory;
    return factory;
}

} // namespace

HomePage::HomePage(QWidget* parent) : QWidget(parent), StateWithBloC<HomeBloC>("HomePage")
{
    setObjectName(QStringLiteral("HomePage"));
    setFocusPolicy(Qt::StrongFocus);

    // The layout: side navigation | gap | pages | softphone panel, over the
    // bottom bar when narrow. Where the panel and the pages do not both fit,
    // the panel stands in the pages' place. The banner of an unreachable
    // service stands over the pages and the panel.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sideNav_ = new DesktopSideNav(this);
    row->addWidget(sideNav_);
    gap_ = new QWidget(this);
    gap_->setFixedWidth(kGap);
    row->addWidget(gap_);
    auto* pagesColumn = new QVBoxLayout();
    pagesColumn->setContentsMargins(0, 0, 0, 0);
    pagesColumn->setSpacing(0);
    serviceBanner_ = new ServiceBanner(this);
    serviceBanner_->hide();
    pagesColumn->addWidget(serviceBanner_);
    auto* pagesRow = new QHBoxLayout();
    pagesRow->setContentsMargins(0, 0, 0, 0);
    pagesRow->setSpacing(0);
    pagesColumn->addLayout(pagesRow, 1);
    row->addLayout(pagesColumn, 1);
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("HomePagesStack"));
    // The pages' snackbars keep off the side navigation and its user card.
    SnackBarView::markNoticeArea(stack_);
    for (int i = 0; i < HomeTabs::kCount; ++i) {
        auto* holder = new QWidget();
        holder->setObjectName(QStringLiteral("HomeSlot_%1").arg(i));
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holders_[i] = holder;
        stack_->addWidget(holder);
    }
    pagesRow->addWidget(stack_, 1);
    panelHolder_ = new QWidget(this);
    panelHolder_->setObjectName(QStringLiteral("SoftphoneColumn"));
    auto* panelLayout = new QVBoxLayout(panelHolder_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelHolder_->hide();
    pagesRow->addWidget(panelHolder_);
    column->addLayout(row, 1);
    bottomBar_ = new HomeBottomBar(this);
    bottomBar_->hide();
    column->addWidget(bottomBar_);

    connect(sideNav_, &DesktopSideNav::pageSelected, this, &HomePage::onPageSelected);
    connect(sideNav_, &DesktopSideNav::softphoneToggled, this, [] { DesktopSoftphone::instance().toggle(); });
    connect(bottomBar_, &HomeBottomBar::pageSelected, this, &HomePage::onPageSelected);
    connect(bottomBar_, &HomeBottomBar::softphoneToggled, this, [] { DesktopSoftphone::instance().toggle(); });
    softphoneShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), this);
    softphoneShortcut_->setContext(Qt::WidgetWithChildrenShortcut);
    connect(softphoneShortcut_, &QShortcut::activated, this, [] { DesktopSoftphone::instance().toggle(); });

    // The navigation follows the badges, the softphone and the access flags.
    unread_ = bloc->getUnreadMessageCountStream().listen([this](const int& count) {
        sideNav_->setUnreadCount(count);
        bottomBar_->setUnreadCount(count);
    });
    menuStatus_ = bloc->notificationMenuStatusStream().listen([this](const int& count) {
        sideNav_->setSettingsBadge(count);
        bottomBar_->setSettingsBadge(count);
    });
    DesktopSoftphone& softphone = DesktopSoftphone::instance();
    softphoneOpen_ = softphone.open().listen([this](const bool&) { updateLayout(); });
    softphoneInCall_ = softphone.inCall().listen([this](const bool&) { updateNavigation(); });
    access_ = AccessManager::determinateAccessController().listen([this](const bool&) {
        syncPages();
        updateNavigation();
    });

    // Start-up, in order.
    softphone.load();
    QPointer<HomePage> self(this);
    updateTimer_ = timerFactory() ? timerFactory()() : std::make_unique<OneShotTimerImpl>();
    updateTimer_->start(kUpdateCheckMs, [this] { bloc->verifyRequireUpdate(); });
    upgrade_ = bloc->verifyUpdateStream().listen([this](const bool& required) {
        if (required) NavigationUtils::push(this, new UpgradeVersionPage());
    });
    bloc->initNetworkStatusSubscriptions();
    bloc->initNetworkQualityMonitor();
    serviceUnreachable_ = bloc->serviceUnreachableStream().listen(
        [this](const bool& unreachable) { serviceBanner_->setVisible(unreachable); });
    domainChanged_ = bloc->domainChangedStream().listen([this](const GlobalStatus::Unit&) { onDomainChanged(); });
    logout_ = bloc->subscriptionForNoTokenStream().listen([this](const bool& request) {
        if (request) onLogoutRequest();
    });
    bloc->checkPermissions([self] {
        if (self) self->wireRoles();
    });
    // The auto-start prompt applies to no desktop system: the plug-in says so.
    OemAutostartPlugin::isApplicable([](bool applicable) {
        if (applicable) qDebug().noquote() << QStringLiteral("[Home] auto-start prompt has no settings page here");
    });

    syncPages();
    updateLayout();
}

HomePage::~HomePage()
{
    updateTimer_.reset();
    domainChanged_.cancel();
    logout_.cancel();
    upgrade_.cancel();
    pushOpened_.cancel();
    pushLaunched_.cancel();
    viewState_.cancel();
}

// ---- start-up wiring ---------------------------------------------------------

void HomePage::wireRoles()
{
    const auto access = accessManager();
    QPointer<HomePage> self(this);
    if (access && access->hasTextingAccess()) {
        bloc->initRTSubscriptions();
        bloc->loadSMSSettings();
        if (bloc->pushListenersPending) {
            pushOpened_ =
                bloc->notificationOnMessageOpenedAppStream().listen([this](const std::optional<PushMessage>& m) {
                    if (m) openPushMessage(*m, false);
                });
            pushLaunched_ = bloc->notificationOnInitialMessageOpenedAppStream().listen(
                [this](const PushMessage& m) { openPushMessage(m, true); });
            if (DesktopIncomingCallNotifier* notifier = DesktopIncomingCallNotifier::instance()) {
                notifier->setOnMessageOpen([self](const QVariant& payload) {
                    if (self) self->openMessage(payload);
                });
            }
            bloc->pushListenersPending = false;
        }
    }
    if (access && access->hasCallAccess()) {
        bloc->loadCallSettings();
        bloc->init();
        viewState_ = bloc->stream().listen([](const CallViewState& state) {
            if (state == CallViewState::GO_TO || state == CallViewState::IN_PROGRESS_IN)
                DesktopSoftphone::instance().openForCall();
        });
    }
    if (access && access->isAdmin()) bloc->checkInitMenuStatus();
    currentIndex_ = HomeTabs::initialPage(access.get());
    visitedPages_.insert(currentIndex_);
    wired_ = true;
    syncPages();
    updateNavigation();
    refreshBadgesForTab(currentIndex_);
}

void HomePage::refreshBadgesForTab(int index)
{
    bloc->checkMenuStatus();
    if (index != static_cast<int>(HomeTab::messages)) bloc->checkExistUnreadMessagesInThread();
}

// ---- slots -------------------------------------------------------------------

void HomePage::onPageSelected(int index)
{
    if (index < 0 || index >= HomeTabs::kCount) return;
    if (HomeTabs::needsRole(index) && !granted(index)) {
        showNotAccessInfo(this);
        return;
    }
    currentIndex_ = index;
    visitedPages_.insert(index);
    syncPages();
    bringPagesToFront();
    updateNavigation();
    refreshBadgesForTab(index);
}

void HomePage::bringPagesToFront()
{
    // A page chosen while the softphone stands in the pages' place comes to
    // the front: the softphone closes (a call goes on; the Phone entry
    // marks it).
    if (panelInFront_) DesktopSoftphone::instance().close();
}

void HomePage::showNotAccessInfo(const QWidget* context)
{
    const QuorvixColors& c = QuorvixColorsX::colors(context);
    AppToast::Options options;
    options.toastLength = AppToast::Length::longLength;
    options.gravity = ToastView::Gravity::center;
    options.textColor = c.error;
    options.backgroundColor = c.errorTint;
    AppToast::showToast(CustomLocalizationsDelegate::stringsBase->noAccessNotification(), options);
}

void HomePage::setTimerFactory(std::function<std::unique_ptr<OneShotTimer>()> factory)
{
    timerFactory() = std::move(factory);
}

void HomePage::syncPages()
{
    for (int i = 0; i < HomeTabs::kCount; ++i) {
        const bool built = (i == currentIndex_ || visitedPages_.contains(i)) && wired_;
        const QString key = built && granted(i) ? HomeTabs::pageKey(i, pageGeneration_) : QString();
        if (keys_[i] == key) continue;
        // The page under the old key goes (later: it may be the one that
        // caused this change); an empty box or a new page takes its place.
        if (QWidget* old = pages_[i]) {
            old->hide();
            holders_[i]->layout()->removeWidget(old);
            old->deleteLater();
        }
        pages_[i] = nullptr;
        keys_[i] = key;
        if (key.isEmpty()) continue;
        QWidget* page = HomeSlotPages::build(i);
        page->setProperty("homePageKey", key);
        holders_[i]->layout()->addWidget(page);
        pages_[i] = page;
    }
    stack_->setCurrentIndex(currentIndex_);
}

void HomePage::onDomainChanged()
{
    ++pageGeneration_;
    visitedPages_ = {currentIndex_};
    syncPages();
    updateNavigation();
    refreshBadgesForTab(currentIndex_);
}

// ---- layout --------------------------------------------------------------------

void HomePage::updateLayout()
{
    const bool open = DesktopSoftphone::instance().isOpen();
    narrow_ = width() < kNarrowWidth;
    // The panel stays beside the pages while they keep room for their rows
    // next to the compact navigation.
    const int pagesBeside = width() - DesktopSideNav::kCompactWidth - kGap - SoftphonePanel::kWidth;
    const bool beside = open && !narrow_ && pagesBeside >= kMinPagesWidth;
    panelInFront_ = open && !beside;
    sideNav_->setVisible(!narrow_);
    gap_->setVisible(!narrow_);
    bottomBar_->setVisible(narrow_);
    if (open && !softphonePanel_) {
        softphonePanel_ = HomeSlotPages::softphonePanel();
        panelHolder_->layout()->addWidget(softphonePanel_);
        panelHolder_->layout()->setAlignment(softphonePanel_, Qt::AlignHCenter);
    }
    // In the pages' place the panel takes a little more width: room for its
    // scroll bar in a low window without cutting its texts.
    if (softphonePanel_)
        softphonePanel_->setFixedWidth(panelInFront_ ? std::min(kFrontPanelWidth, width()) : SoftphonePanel::kWidth);
    stack_->setVisible(!panelInFront_);
    if (panelInFront_) {
        panelHolder_->setMinimumWidth(0);
        panelHolder_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        panelHolder_->setFixedWidth(SoftphonePanel::kWidth);
    }
    panelHolder_->setVisible(open);
    // Compact beside the panel in a window under kExpandedNavWidth, and
    // wherever the full navigation would leave the pages too little room.
    const bool pagesCramped = !panelInFront_ && width() - DesktopSideNav::kWidth - kGap < kMinPagesWidth;
    sideNav_->setCompact((beside && width() < kExpandedNavWidth) || (!narrow_ && pagesCramped));
    updateNavigation();
    update();
}

void HomePage::updateNavigation()
{
    for (int i = 0; i < HomeTabs::kCount; ++i) {
        const bool enabled = !HomeTabs::needsRole(i) || granted(i);
        sideNav_->setSlotEnabled(i, enabled);
        bottomBar_->setSlotEnabled(i, enabled);
    }
    // While the softphone stands in the pages' place no page entry is marked.
    const int shown = panelInFront_ ? -1 : currentIndex_;
    sideNav_->setCurrentIndex(shown);
    bottomBar_->setCurrentIndex(shown);
    DesktopSoftphone& softphone = DesktopSoftphone::instance();
    sideNav_->setSoftphone(softphone.isOpen(), softphone.isInCall());
    bottomBar_->setSoftphone(softphone.isOpen(), softphone.isInCall());
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void HomePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page takes the keyboard focus, so its shortcut works at once.
    if (!focusWidget()) setFocus(Qt::OtherFocusReason);
}

void HomePage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DesktopUI::sectionBackground(this));
    if (!panelInFront_ || !softphonePanel_ || !panelHolder_->isVisible()) return;
    // The softphone in the pages' place: a column on the page colour, with
    // a border on both sides (the panel draws the left one).
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    p.fillRect(panelHolder_->geometry(), c.pageBackground);
    const QRect panel(softphonePanel_->mapTo(this, QPoint(0, 0)), softphonePanel_->size());
    p.fillRect(QRect(panel.right() + 1, panel.top(), 1, panel.height()), c.border);
}

// ---- sign-out ------------------------------------------------------------------

void HomePage::onLogoutRequest()
{
    if (signingOut_) return;
    signingOut_ = true;
    QPointer<HomePage> self(this);
    auto notice = std::make_shared<QString>();
    // Read before the sign-out forgets the user.
    const QString email = bloc->signedInEmail();
    bloc->forceLogoutForNoValidToken(
        [self, notice, email](bool) {
            if (self) SignOutNotice::showSessionEnded(self, email, *notice);
        },
        [notice](const QString& text) { *notice = text; });
}

// ---- opened messages -----------------------------------------------------------

void HomePage::openMessage(const QVariant& payload)
{
    std::optional<MessageThread> thread;
    if (payload.metaType() == QMetaType::fromType<MessageThread>()) thread = payload.value<MessageThread>();
    QString number;
    if (thread && thread->externalPhoneNumber) number = *thread->externalPhoneNumber;
    else if (payload.metaType() == QMetaType::fromType<QString>()) number = payload.toString();
    const std::optional<QString> name = thread ? thread->externalName : std::nullopt;
    const QString uuid = thread ? thread->id.value_or(QString()) : QString();
    QPointer<HomePage> self(this);
    QTimer::singleShot(0, this, [self, name, number, uuid, thread] {
        if (self) self->openConversation(name, number, uuid, thread);
    });
}

void HomePage::openPushMessage(const PushMessage& message, bool launched)
{
    if (message.data.value(QStringLiteral("action")) != QLatin1String("message")) return;
    if (!bloc->shouldHandleNotification(message)) return;
    const QString from = message.data.value(QStringLiteral("fromNumber"));
    const QString contact = message.data.value(QStringLiteral("contact"));
    const QString uuid = launched ? QString() : message.data.value(QStringLiteral("conversation_uuid"));
    const bool withConversation = launched || message.data.contains(QStringLiteral("conversation_uuid"));
    QPointer<HomePage> self(this);
    auto open = [self, from, uuid, withConversation](std::optional<QString> name) {
        QTimer::singleShot(0, self, [self, from, uuid, withConversation, name] {
            if (!self) return;
            if (withConversation) self->openConversation(name, from, uuid, std::nullopt);
            else self->showMessagesPage();
        });
    };
    QStringList payload;
    for (auto it = message.data.cbegin(); it != message.data.cend(); ++it) payload << it.key() + QStringLiteral(": ") + it.value();
    qDebug().noquote() << QStringLiteral("SMS PUSH PAYLOAD: {") + payload.join(QStringLiteral(", ")) + QLatin1Char('}');
    qDebug().noquote() << QStringLiteral("FROM: ") + from + QStringLiteral(" TO: ")
                              + message.data.value(QStringLiteral("toNumber"));
    if (contact != QLatin1String("undefined")) {
        open(contact);
        return;
    }
    bloc->existContact(from, [open](std::optional<BaseContact> found) {
        open(found ? std::optional<QString>(found->displayName()) : std::nullopt);
    });
}

void HomePage::openConversation(const std::optional<QString>& name, const QString& number, const QString& uuid,
                                const std::optional<MessageThread>& thread)
{
    QWidget* page = HomeSlotPages::conversationPage({name, number, uuid, thread});
    if (!page) {
        showMessagesPage();
        return;
    }
    QPointer<HomePage> self(this);
    pushGlobal(page, [self](const QVariant&) {
        if (self) self->showMessagesPage();
    });
}

void HomePage::showMessagesPage()
{
    currentIndex_ = static_cast<int>(HomeTab::messages);
    visitedPages_.insert(currentIndex_);
    syncPages();
    bringPagesToFront();
    updateNavigation();
}
