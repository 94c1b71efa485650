/*
 * Builds the settings page as a scrolling column of cards and keeps it in step with its bloc. The
 * constructor subscribes to the bloc's streams and starts the loads; most handlers simply call
 * refresh(), which reads the latest value of every source again, so results may arrive in any
 * order. buildContent() creates the rows once, retext() renews their wording after a change of
 * language, and open() turns a click into a sub-page, a sheet, a link or a request to the bloc.
 * Callbacks hold a QPointer to the page and do nothing once it is gone.
 */
#include "ui/settings/settings_page.h"

#include "access/access_manager.h"
#include "data/global_status/global_status.h"
#include "di/injector.h"
#include "plugins/oem_autostart_plugin.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/language_controller.h"
#include "res/theme/quorvix_colors_x.h"
#include "res/theme/theme_controller.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/kit_font.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/call/sip_call/sip_connecting_indicator_bloc.h"
#include "ui/call/sip_call/sip_status_dialogs.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/home/desktop_side_nav.h"
#include "ui/settings/background_calls_settings_page.h"
#include "ui/settings/change_sms_config_page.h"
#include "ui/settings/contact_us_page.h"
#include "ui/settings/external_links.h"
#include "ui/settings/notification_settings_page.h"
#include "ui/settings/settings_choice_sheet.h"
#include "ui/settings/settings_domain_card.h"
#include "ui/settings/settings_entry_row.h"
#include "ui/settings/settings_entry_state.h"
#include "ui/settings/settings_glyphs.h"
#include "ui/settings/settings_group_card.h"
#include "ui/settings/settings_header.h"
#include "ui/settings/settings_routes.h"
#include "ui/settings/settings_switch.h"
#include "ui/common/desktop_launcher.h"
#include "ui/common/sign_out_notice.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looked up at each call, so no wording is tied to an earlier language. The delegate's pointer
// must be set before a page is built.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

constexpr int kMaxWidth = 720;

// The notification banner: an error-tinted box with a crossed-out bell,
// the title and the text (a click asks for the system's settings), and a
// close or refresh button.
class NotificationBanner : public QWidget {
public:
    NotificationBanner(std::function<void()> onText, QWidget* parent) : QWidget(parent), onText_(std::move(onText))
    {
        auto* row = new QHBoxLayout(this);
        // The wide left margin leaves room for the bell, which is painted from x 16 to 38 and is
        // no widget in the layout.
        row->setContentsMargins(52, 10, 8, 10);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        TXText::Style titleStyle;
        titleStyle.size = 13;
        titleStyle.weight = 600;
        titleStyle.themeColor = &QuorvixColors::error;
        title_ = new TXText(QString(), titleStyle, this);
        texts->addWidget(title_);
        TXText::Style infoStyle;
        infoStyle.size = 12;
        infoStyle.themeColor = &QuorvixColors::textSecondary;
        info_ = new TXText(QString(), infoStyle, this);
        texts->addWidget(info_);
        row->addLayout(texts, 1);
        button_ = new QToolButton(this);
        button_->setAutoRaise(true);
        button_->setIconSize(QSize(18, 18));
        row->addWidget(button_);
        setCursor(Qt::PointingHandCursor);
        retext();
    }
    // Lent to the page, which connects the click and chooses the icon; the banner itself knows
    // neither meaning.
    QToolButton* button() const { return button_; }
    void retext()
    {
        title_->setText(strings().notificationMessageTitle());
        info_->setText(strings().notificationMessageInfo());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        // The same error colour serves twice, at 8 percent for the fill and 30 percent for the
        // edge, so the page shows through.
        QColor fill = c.error;
        fill.setAlphaF(0.08);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(path, fill);
        QColor edge = c.error;
        edge.setAlphaF(0.3);
        p.setPen(QPen(edge, 1));
        p.drawPath(path);
        SettingsGlyphs::bellOff().paint(p, QRectF(16, (height() - 22) / 2.0, 22, 22), c.error);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The tool button handles its own clicks, so closing the banner does not also ask for the
        // system's settings.
        if (event->button() == Qt::LeftButton && onText_) onText_();
    }

private:
    std::function<void()> onText_;
    TXText* title_ = nullptr;
    TXText* info_ = nullptr;
    QToolButton* button_ = nullptr;
};

// Draws at double density: size 18 gives a pixmap of 36 by 36 pixels, while the ratio of 2 keeps
// the painter's coordinates at 18. The colour is baked in, so a new theme needs a new icon, which
// refresh() makes.
QIcon glyphIcon(const DesktopGlyph& glyph, const QColor& color, int size)
{
    QPixmap pixmap(QSize(size, size) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    glyph.paint(p, QRectF(0, 0, size, size), color);
    return QIcon(pixmap);
}

// The product logo of the footer, 200 by 100 at most; on a dark theme the
// form with the white word.
class FooterLogo : public QWidget {
public:
    explicit FooterLogo(QWidget* parent) : QWidget(parent) { setFixedSize(200, 100); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Asked at every paint, so a repaint after a theme change picks up the other logo; the
        // file is read again only when the path differs.
        const QString path = DesktopSideNav::currentLogoPath();
        if (path != path_) {
            path_ = path;
            image_ = QImage(path);
        }
        if (image_.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fits the image in the box and centres it: one of 400 by 100 is drawn at 200 by 50,
        // starting 25 px down.
        const QSize size = image_.size().scaled(this->size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), image_);
    }

private:
    QString path_;
    QImage image_;
};

// Light leaves the switch and shares the final return, so every path gives a name.
QString themeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system: return strings().themeSystem();
    case ThemeMode::dark: return strings().themeDark();
    case ThemeMode::light: break;
    }
    return strings().themeLight();
}

// Follows the same pattern as themeName(); the appearance row shows both.
DesktopGlyph themeGlyph(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system: return SettingsGlyphs::halfDisc();
    case ThemeMode::dark: return SettingsGlyphs::moon();
    case ThemeMode::light: break;
    }
    return SettingsGlyphs::sun();
}

} // namespace

// The order matters: the content is built before most streams are listened to, and those listeners
// are in place before the loads that depend on the user's access begin.
SettingsPage::SettingsPage(QWidget* parent)
    : QWidget(parent), StateWithBloC<SettingsBloC>("SettingsPage"), links_(CompanyLinks::fromBuild())
{
    setObjectName(QStringLiteral("SettingsPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    toolbar_ = new DesktopToolbar(strings().settingsMenu(), {}, WebMenuIcon::settings, nullptr, this);
    outer->addWidget(toolbar_);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setObjectName(QStringLiteral("settingsViewport"));
    // The scroll area and its body are transparent so that the background painted by the page
    // shows behind the cards.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, #settingsViewport, #settingsBody"
                                          " { background: transparent; border: none; }"));
    outer->addWidget(scroll_, 1);
    // Owned by the page as its parent, so no pointer is kept; it works from the bloc's loading
    // stream.
    new LoadingFullPageWidget(bloc->isLoadingStream(), this, strings().changingDomain(),
                              QuorvixColorsX::colors(this).barBackground);

    // Turns null when the page is destroyed, so a late result finds no page instead of a dangling
    // pointer.
    QPointer<SettingsPage> self(this);
    errorSub_ = bloc->errorMessageStream().listen([self](const std::optional<QString>& message) {
        // Empty messages are dropped, so no blank bar appears.
        if (self && message && !message->isEmpty()) showSnackBar(*message, self);
    });

    // The own line's chip.
    Injector* injector = Injector::instance();
    if (injector && injector->isRegistered<SipConnectingIndicatorBloC>()) {
        // Without this registration the pointer stays null, no line model arrives and the chip
        // stays hidden.
        connBloc_ = injector->getNewBloc<SipConnectingIndicatorBloC>();
        lineSub_ = connBloc_->stream().listen([self](const SipConnectingInfoModel& model) {
            if (!self) return;
            // The model is kept even if it comes before the header exists: refreshHeader() then
            // returns at once, and the refresh at the end of buildContent() shows it.
            self->line_ = model;
            self->refreshHeader();
        });
        connBloc_->setup();
        connBloc_->getExtensionInfo();
        connBloc_->verifySipStatus();
    }

    // Ends in a first refresh, so rows show their loading or locked form before any value has
    // come.
    buildContent();

    dndSub_ = bloc->noDisturbStream().listen([self](const bool&) {
        if (self) self->refresh();
    });
    bloc->getNoDisturbValue();
    bloc->checkNotificationPermission();
    // The answer may come after the page has closed. Until it is yes, refresh() keeps the
    // background calls row hidden.
    OemAutostartPlugin::isApplicable([self](bool applicable) {
        if (!self || !applicable) return;
        self->showBackgroundCallsEntry_ = true;
        self->refresh();
    });
    appName_ = QCoreApplication::applicationName();
    appVersion_ = QCoreApplication::applicationVersion();
    // The footer was first written by buildContent(), before the name and version were set, so it
    // is written again.
    if (versionText_) versionText_->setText(footerVersionText());

    userSub_ = bloc->currentUserStream().listen([self](const User& user) {
        if (!self) return;
        self->user_ = user;
        self->refreshHeader();
    });
    bloc->loadCurrentUser();
    // open() only asks the bloc to sign out; the change of screen happens here, once the result is
    // true. An absent notice is passed as an empty text.
    logoutSub_ = bloc->logoutResultStream().listen([self](const bool& signedOut) {
        if (!self || !signedOut) return;
        const auto& notice = self->bloc->signOutNoticeStream();
        SignOutNotice::showSignIn(self, notice.hasValue() ? notice.value() : QString());
    });
    domainsSub_ = bloc->domainsStream().listen([self](const SettingsBloC::DomainConfigRef&) {
        if (self) self->refresh();
    });
    bloc->getDomainConfigurations();

    // One generic handler serves streams of different types, as the value itself is ignored and
    // refresh() reads the current ones.
    const auto refreshOn = [self](auto&) {
        if (self) self->refresh();
    };
    forwardingSub_ = bloc->numberToCallForwardingStream().listen(refreshOn);
    businessSub_ = bloc->businessNumberStream().listen(refreshOn);
    modeSub_ = bloc->sipCallConfigStream().listen(refreshOn);
    balanceSub_ = bloc->balanceDueStream().listen(refreshOn);
    permissionSub_ = bloc->notificationPermissionStatusStream().listen(refreshOn);
    appSettingSub_ = bloc->appSettingStream().listen(refreshOn);
    themeSub_ = ThemeController::instance().mode().listen(refreshOn);

    // Permissions come first, because both the locks and the choice of what to load depend on
    // them. chooseDomain() repeats this pair after a switch.
    bloc->checkPermissions();
    afterPermissions(true);

    dndToastSub_ = bloc->noDisturbStoredStream().listen([self](const bool& on) {
        if (self) self->onDndStored(on);
    });
}

SettingsPage::~SettingsPage()
{
    // Subscriptions are cancelled one by one by name, so a new one has to be added to this list.
    for (Subscription* s : {&userSub_, &lineSub_, &dndSub_, &dndToastSub_, &domainsSub_, &forwardingSub_,
                            &businessSub_, &modeSub_, &balanceSub_, &permissionSub_, &appSettingSub_, &logoutSub_,
                            &errorSub_, &themeSub_, &languageSub_})
        s->cancel();
    // The page asked for a new instance of this bloc for itself, and so also disposes of it.
    if (connBloc_) connBloc_->dispose();
}

// Locks are brought up to date before the loads start. The flag tells the bloc whether to load the
// calling mode as well: true when the page opens, false after a change of domain.
void SettingsPage::afterPermissions(bool withCallingMode)
{
    refresh();
    bloc->loadByAccess(withCallingMode);
}

void SettingsPage::onDndStored(bool on)
{
    AppToast::Options options;
    options.gravity = ToastView::Gravity::bottom;
    options.toastLength = AppToast::Length::longLength;
    AppToast::showToast(on ? strings().dndToastMsgOn() : strings().dndOnToastMsgOff(), options);
}

// The one place that pairs an entry with its icon and title, used both when a row is made and when
// the language changes. A new Entry needs a case here, or its row has neither.
SettingsPage::EntryLook SettingsPage::lookOf(Entry entry)
{
    EntryLook look;
    switch (entry) {
    case Entry::doNotDisturb: look = {SettingsGlyphs::bellMinus(), strings().dnd()}; break;
    case Entry::notificationSettings: look = {SettingsGlyphs::bellCog(), strings().notificationSettings()}; break;
    case Entry::callingMode: look = {SettingsGlyphs::callingMode(), strings().callingMode()}; break;
    case Entry::backgroundCalls: look = {SettingsGlyphs::phoneRing(), strings().backgroundCallsSettings()}; break;
    case Entry::audioDevices: look = {SettingsGlyphs::headset(), strings().audioDevices()}; break;
    case Entry::callForwarding: look = {SettingsGlyphs::forward(), strings().callForwardingPageTitle()}; break;
    case Entry::callSummary: look = {SettingsGlyphs::chart(), strings().callSummary()}; break;
    case Entry::smsSettings: look = {SettingsGlyphs::sms(), strings().smsSettingsMenuEntry()}; break;
    case Entry::billing: look = {SettingsGlyphs::dollar(), strings().billing()}; break;
    case Entry::security: look = {SettingsGlyphs::shield(), strings().securityConfigTitle()}; break;
    case Entry::appearance:
        // This icon follows the theme in force now; refresh() sets it again when the theme
        // changes.
        look = {themeGlyph(ThemeController::instance().current()), strings().appearance()};
        break;
    case Entry::language: look = {SettingsGlyphs::translate(), strings().languageTitle()}; break;
    case Entry::faqs: look = {SettingsGlyphs::help(), strings().faqs()}; break;
    case Entry::legalTerms: look = {SettingsGlyphs::document(), strings().legalTermsPageTitle()}; break;
    case Entry::privacy: look = {SettingsGlyphs::document(), strings().privacyTermsPageTitle()}; break;
    case Entry::contactUs: look = {SettingsGlyphs::mail(), strings().contactUsInfo()}; break;
    case Entry::logout: look = {SettingsGlyphs::logout(), strings().logout()}; break;
    }
    return look;
}

// The group must be a SettingsGroupCard, as the cast below does not check it. Each row is recorded
// with its entry in rows_, the list that refresh(), retext() and entryRow() go through.
SettingsEntryRow* SettingsPage::addEntry(QWidget* group, Entry entry)
{
    const EntryLook look = lookOf(entry);
    auto* row = new SettingsEntryRow(look.icon, look.title, group);
    // The name carries the enum's number, 3 giving "settingsEntry3", so reordering Entry renames
    // the rows.
    row->setObjectName(QStringLiteral("settingsEntry%1").arg(static_cast<int>(entry)));
    QPointer<SettingsPage> self(this);
    // The row decides whether a click acts, by its lock and loading form; open() does not test the
    // role again.
    row->setOnClick([self, entry] {
        if (self) self->open(entry);
    });
    static_cast<SettingsGroupCard*>(group)->addEntry(row);
    rows_.append({entry, row});
    return row;
}

// Runs once. The routes set at this moment decide which optional rows exist, so a route set later
// adds no row to an open page.
void SettingsPage::buildContent()
{
    const SettingsRoutes& routes = SettingsRoutes::current();
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("settingsBody"));
    auto* outerColumn = new QHBoxLayout(content);
    outerColumn->setContentsMargins(24, 20, 24, 24);
    auto* holder = new QWidget(content);
    holder->setMaximumWidth(kMaxWidth);
    // The column grows up to its widest; the rest of the width stays free.
    outerColumn->addWidget(holder, 1);
    outerColumn->addStretch(0);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    header_ = new SettingsHeader(holder);
    QPointer<SettingsPage> self(this);
    header_->setOnChipClicked([self] {
        // A click needs both the last line model and the bloc, as the status dialog is given the
        // two together.
        if (!self || !self->line_ || !self->connBloc_) return;
        showSipStatusDialog(self, self->connBloc_, *self->line_, self->bloc->noDisturbStream().valueOrNull());
    });
    column->addWidget(header_);

    domainCard_ = new SettingsDomainCard(holder);
    domainCard_->setOnChosen([self](const QString& name) {
        if (self) self->chooseDomain(name);
    });
    column->addWidget(domainCard_);

    auto* banner = new NotificationBanner(
        [self] {
            if (self) self->bloc->goNotificationPolicy();
        },
        holder);
    banner_ = banner;
    QObject::connect(banner->button(), &QToolButton::clicked, this, [self] {
        if (!self) return;
        // The button has two meanings, matching its icon: once the system's settings were opened
        // it checks the permission again, before that it dismisses the banner. The dismissed flag
        // then outweighs whatever the permission stream says.
        if (self->bloc->appSettingStream().valueOrNull().value_or(false)) {
            self->bloc->checkNotificationPermission();
        } else {
            self->bannerDismissed_ = true;
            self->refresh();
        }
    });
    column->addWidget(banner_);

    const auto group = [&]() {
        auto* card = new SettingsGroupCard(holder);
        column->addWidget(card);
        return card;
    };
    // An empty card would still paint its rounded box and take up spacing in the column.
    const auto hideWhenEmpty = [](SettingsGroupCard* card, int entries) {
        if (entries == 0) card->hide();
    };

    auto* g1 = group();
    // A lock until the call role shows the switch.
    addEntry(g1, Entry::doNotDisturb)->setTrailing(SettingsEntryRow::Trailing::lock);
    addEntry(g1, Entry::notificationSettings);

    // Entries of pages that other features provide show once their route is set.
    const auto addWhen = [&](SettingsGroupCard* card, bool shown, Entry entry, int& count) {
        if (!shown) return;
        addEntry(card, entry);
        // Counts rows that were created, including those refresh() may hide later.
        ++count;
    };
    auto* g2 = group();
    int count = 0;
    addWhen(g2, bool(routes.callingMode), Entry::callingMode, count);
    // Shown once the system is known to need it.
    addWhen(g2, true, Entry::backgroundCalls, count);
    addWhen(g2, bool(routes.audioDevices), Entry::audioDevices, count);
    addWhen(g2, bool(routes.callForwarding), Entry::callForwarding, count);
    addWhen(g2, bool(routes.callReports), Entry::callSummary, count);
    addWhen(g2, true, Entry::smsSettings, count);
    hideWhenEmpty(g2, count);

    auto* g3 = group();
    // The counter is shared, so it starts again for each group.
    count = 0;
    addWhen(g3, bool(routes.billing), Entry::billing, count);
    hideWhenEmpty(g3, count);
    auto* g4 = group();
    count = 0;
    addWhen(g4, bool(routes.security), Entry::security, count);
    hideWhenEmpty(g4, count);

    auto* g5 = group();
    addEntry(g5, Entry::appearance);
    addEntry(g5, Entry::language);
    auto* g6 = group();
    addEntry(g6, Entry::faqs);
    addEntry(g6, Entry::legalTerms);
    addEntry(g6, Entry::privacy);
    addEntry(g6, Entry::contactUs);
    auto* g7 = group();
    SettingsEntryRow* logout = addEntry(g7, Entry::logout);
    logout->setAccent(&QuorvixColors::warning);
    // refresh() has no case for this row, so its look stays as set here.
    logout->setTrailing(SettingsEntryRow::Trailing::none);

    // The footer.
    column->addSpacing(10);
    column->addWidget(new FooterLogo(holder), 0, Qt::AlignHCenter);
    TXText::Style versionStyle;
    versionStyle.size = 13;
    versionStyle.alignment = Qt::AlignCenter;
    versionStyle.themeColor = &QuorvixColors::textSecondary;
    versionText_ = new TXText(QString(), versionStyle, holder);
    column->addWidget(versionText_);
    TXText::Style smallStyle;
    smallStyle.size = 11;
    smallStyle.alignment = Qt::AlignCenter;
    smallStyle.themeColor = &QuorvixColors::textTertiary;
    copyrightText_ = new TXText(QString(), smallStyle, holder);
    column->addWidget(copyrightText_);
    rightsText_ = new TXText(QString(), smallStyle, holder);
    column->addWidget(rightsText_);
    column->addSpacing(40);
    column->addStretch(1);

    // The scroll area takes ownership of the body, which was made without a parent.
    scroll_->setWidget(content);
    // Must be set before retext(), whose closing refresh() returns early while there is no
    // content.
    content_ = content;
    retext();
}

// Expects the toolbar, banner and footer to exist. It ends in refresh() because subtitles and the
// header's chip hold translated words too.
void SettingsPage::retext()
{
    toolbar_->setTitle(strings().settingsMenu());
    for (const auto& [entry, row] : rows_)
        if (row) row->setTitle(lookOf(entry).title);
    if (dndSwitch_) dndSwitch_->setAccessibleName(strings().dnd());
    static_cast<NotificationBanner*>(banner_)->retext();
    versionText_->setText(footerVersionText());
    // The year is that of the day the text was last set.
    copyrightText_->setText(strings().copyright() + QLatin1Char(' ') + QString::number(QDate::currentDate().year()) +
                            QStringLiteral(" Quorvix"));
    rightsText_->setText(strings().allRight());
    refresh();
}

// Gives the do-not-disturb row a switch while the user has call access and a lock otherwise.
void SettingsPage::showDndControl(bool callAccess)
{
    SettingsEntryRow* row = nullptr;
    for (const auto& [entry, r] : rows_)
        if (entry == Entry::doNotDisturb) row = r;
    // Leaves at once when the switch's presence already matches the access, so the frequent calls
    // from refresh() keep the same switch instead of making a new one each time.
    if (!row || callAccess == (dndSwitch_ != nullptr)) return;
    if (!callAccess) {
        // The row lets the switch go.
        row->setTrailing(SettingsEntryRow::Trailing::lock);
        // Cleared so that access given back later creates a fresh switch, and nothing reaches for
        // the old one.
        dndSwitch_ = nullptr;
        return;
    }
    // Made without a parent and handed to the row below, after its name and signal are set up.
    dndSwitch_ = new SettingsSwitch();
    dndSwitch_->setAccessibleName(strings().dnd());
    QPointer<SettingsPage> self(this);
    QObject::connect(dndSwitch_, &SettingsSwitch::toggled, this, [self](bool on) {
        if (self) self->bloc->pushNoDisturb(on);
    });
    row->setTrailing(SettingsEntryRow::Trailing::widget, dndSwitch_);
}

// Safe to call before the header is built, when it does nothing. An empty label is how the chip is
// hidden while no line is known.
void SettingsPage::refreshHeader()
{
    if (!header_) return;
    header_->setUser(user_);
    if (!line_) {
        header_->setChip(QString(), QColor());
        return;
    }
    QString label = line_->label.trimmed();
    // In VoIP mode a label of 101 becomes the word for extension, ": " and 101; in other modes it
    // stays 101. A blank label gets no prefix, since the chip would then show for a line without a
    // number.
    if (!label.isEmpty() && line_->mode == CallMode::VOIP)
        label = strings().extension() + QStringLiteral(": ") + label;
    header_->setChip(label, sipStatusDotColor(this, *line_, bloc->noDisturbStream().valueOrNull()));
}

// Rebuilds the visible state from the latest stream values, the access manager and the page's
// flags. It takes no argument and may be repeated freely; a stream without a value counts as not
// loaded or off.
void SettingsPage::refresh()
{
    if (!content_) return;
    const AccessManager& access = *bloc->accessManager();
    const std::optional<bool> dnd = bloc->noDisturbStream().valueOrNull();
    // Comes before the value is shown, because this call may create or drop the switch.
    showDndControl(access.hasCallAccess());
    if (dndSwitch_) dndSwitch_->showValue(dnd.value_or(false));

    // Both a stream without a value and a null config end as null, and the domain card is then
    // hidden, as it is for an empty list.
    const SettingsBloC::DomainConfigRef domains = bloc->domainsStream().valueOrNull().value_or(nullptr);
    if (domainCard_) {
        const bool show = domains && !domains->domains().isEmpty();
        domainCard_->setVisible(show);
        if (show) domainCard_->setDomains(domains->domains(), domains->currentDomainName());
    }
    if (banner_) {
        // True on this stream is what brings the banner up, and no value counts as false.
        banner_->setVisible(bloc->notificationPermissionStatusStream().valueOrNull().value_or(false) &&
                            !bannerDismissed_);
        auto* banner = static_cast<NotificationBanner*>(banner_);
        // The same test as in the button's click handler, so the icon and the action agree.
        const bool opened = bloc->appSettingStream().valueOrNull().value_or(false);
        banner->button()->setIcon(glyphIcon(opened ? DesktopGlyph::refresh() : DesktopGlyph::close(),
                                            QuorvixColorsX::colors(this).textSecondary, 18));
    }

    // Copies all three parts every time, so a lock or spinner from an earlier state does not
    // linger.
    const auto apply = [](SettingsEntryRow* row, const SettingsEntryState& state) {
        row->setLoading(state.loading);
        row->setSubtitle(state.subtitle);
        row->setTrailing(state.locked ? SettingsEntryRow::Trailing::lock : SettingsEntryRow::Trailing::chevron);
    };
    for (const auto& [entry, row] : rows_) {
        if (!row) continue;
        switch (entry) {
        // Hidden while do not disturb is on; while its value is unknown the row is shown.
        case Entry::notificationSettings: row->setVisible(!dnd.value_or(false)); break;
        case Entry::backgroundCalls: row->setVisible(showBackgroundCallsEntry_); break;
        case Entry::callingMode:
            apply(row, SettingsEntryState::callingMode(access.hasCallAccess(),
                                                       bloc->sipCallConfigStream().valueOrNull().value_or(0)));
            break;
        // The inner optional is flattened: a stream that has said nothing and one that holds no
        // value both give the spinner.
        case Entry::callForwarding:
            apply(row, SettingsEntryState::callForwarding(
                           access.hasCallAccess(),
                           bloc->numberToCallForwardingStream().valueOrNull().value_or(std::nullopt)));
            break;
        case Entry::callSummary:
            // This row has no value to load, so only its lock follows the role.
            row->setTrailing(access.hasCallAccess() ? SettingsEntryRow::Trailing::chevron
                                                    : SettingsEntryRow::Trailing::lock);
            break;
        case Entry::smsSettings:
            apply(row, SettingsEntryState::smsSettings(access.hasTextingAccess(), bloc->businessNumber()));
            break;
        case Entry::billing:
            apply(row, SettingsEntryState::billing(access.isAdmin(),
                                                   bloc->balanceDueStream().valueOrNull().value_or(std::nullopt)));
            break;
        case Entry::appearance:
            row->setIcon(themeGlyph(ThemeController::instance().current()));
            row->setSubtitle(themeName(ThemeController::instance().current()));
            break;
        case Entry::language:
            // Language names are written in their own language and not translated; a code other
            // than "es" reads as English.
            row->setSubtitle(LanguageController::instance().languageCode() == QStringLiteral("es")
                                 ? QStringLiteral(u"Español")
                                 : QStringLiteral("English"));
            break;
        default: break;
        }
    }
    // Needed here as well because the dot's colour depends on do not disturb.
    refreshHeader();
    // The cards draw their dividers by which rows are hidden, so they have to be painted again
    // after the changes above.
    if (content_) content_->update();
}

// Returns null for an entry that was not created or is hidden. isHidden() looks at the row's own
// flag, so the answer holds even before the page is on screen.
SettingsEntryRow* SettingsPage::entryRow(Entry entry) const
{
    for (const auto& [e, row] : rows_)
        if (e == entry && row && !row->isHidden()) return row;
    return nullptr;
}

SettingsDomainCard* SettingsPage::domainCard() const
{
    return domainCard_ && !domainCard_->isHidden() ? domainCard_.data() : nullptr;
}

bool SettingsPage::showsBanner() const
{
    return banner_ && !banner_->isHidden();
}

QString SettingsPage::footerVersionText() const
{
    return strings().version() + QStringLiteral(": ") + appName_ + QLatin1Char(' ') + appVersion_;
}

// Entries other than the three links give an empty address.
QUrl SettingsPage::addressOf(Entry entry)
{
    const CompanyLinks links = CompanyLinks::fromBuild();
    switch (entry) {
    case Entry::faqs: return links.helpCenter;
    case Entry::legalTerms: return links.terms;
    case Entry::privacy: return links.privacy;
    default: return {};
    }
}

// Nothing on the page changes until the bloc answers. On success the user, domains, permissions
// and values are loaded again; on failure a refresh puts the old selection back.
void SettingsPage::chooseDomain(const QString& name)
{
    QPointer<SettingsPage> self(this);
    bloc->changeDomain(name, [self](bool changed) {
        if (!self) return;
        if (!changed) {
            // The previous domain shows as selected again.
            self->refresh();
            return;
        }
        if (Injector* injector = Injector::instance(); injector && injector->isRegistered<GlobalStatus>())
            injector->getDependency<GlobalStatus>()->notifyDomainChanged();
        // Checked a second time, as a listener of the notification above may have closed the page.
        if (!self) return;
        self->bloc->loadCurrentUser();
        self->bloc->getDomainConfigurations();
        // Has to precede afterPermissions(), which shows the locks and picks the loads by the new
        // domain's access.
        self->bloc->checkPermissions();
        self->afterPermissions(false);
    });
}

// The handler is stored before the route runs, so a sub-page that closes at once still finds it.
// There is a single slot: opening another route replaces the handler that was waiting, while an
// unset route changes nothing.
void SettingsPage::openRoute(const std::function<void(QWidget*)>& route, std::function<void(const QVariant&)> onClosed)
{
    if (!route) return;
    pendingClose_ = std::move(onClosed);
    route(this);
}

void SettingsPage::subPageClosed(const QVariant& result)
{
    // Taken out of the slot before it runs, so it runs once, and a handler that opens a further
    // route keeps the new one.
    const auto handler = std::move(pendingClose_);
    pendingClose_ = nullptr;
    if (handler) handler(result);
}

void SettingsPage::openWeb(Entry entry)
{
    const QUrl url = addressOf(entry);
    // A link that cannot be opened is only logged, and only if there is a logger.
    if (!DesktopLauncher::openLink(this, url) && logger)
        logger->error(QStringLiteral("Could not launch ") + url.toString());
}

// The one target of all row clicks. Sub-pages either come from a route set by another feature or
// are made here and pushed.
void SettingsPage::open(Entry entry)
{
    const SettingsRoutes& routes = SettingsRoutes::current();
    QPointer<SettingsPage> self(this);
    switch (entry) {
    // The switch in the row reports its own toggles, so the row has nothing to open.
    case Entry::doNotDisturb: break;
    case Entry::notificationSettings: NavigationUtils::push(this, new NotificationSettingsPage()); break;
    case Entry::callingMode:
        // The mode is read again after every close, whatever the result; call forwarding reloads
        // only when its page returns true.
        openRoute(routes.callingMode, [self](const QVariant&) {
            if (self) self->bloc->getValueCellularMode();
        });
        break;
    case Entry::backgroundCalls: NavigationUtils::push(this, new BackgroundCallsSettingsPage()); break;
    case Entry::audioDevices: openRoute(routes.audioDevices, {}); break;
    case Entry::callForwarding:
        openRoute(routes.callForwarding, [self](const QVariant& result) {
            if (self && result.toBool()) self->bloc->loadDestinationForCallForwarding();
        });
        break;
    case Entry::callSummary: openRoute(routes.callReports, {}); break;
    case Entry::smsSettings: {
        const BusinessNumberConfigRef config = bloc->businessNumber();
        // Nothing has been loaded yet, and the row still shows its spinner.
        if (!config) break;
        if (config->unavailable) {
            // The numbers could not be read: asked again.
            bloc->loadMessagesNumberConfig();
            break;
        }
        NavigationUtils::push(this, new ChangeSMSConfigPage(config), [self](const QVariant& result) {
            if (self && result.toBool()) self->bloc->loadMessagesNumberConfig();
        });
        break;
    }
    case Entry::billing:
        // Read again at each close, as the balance may have changed meanwhile.
        openRoute(routes.billing, [self](const QVariant&) {
            if (self) self->bloc->getBalanceDue();
        });
        break;
    case Entry::security: openRoute(routes.security, {}); break;
    // The choice comes back through the theme stream, and for the language through changeEvent(),
    // so no result is awaited here.
    case Entry::appearance: SettingsChoiceSheet::showTheme(this); break;
    case Entry::language: SettingsChoiceSheet::showLanguage(this); break;
    case Entry::faqs:
    case Entry::legalTerms:
    case Entry::privacy: openWeb(entry); break;
    case Entry::contactUs: NavigationUtils::push(this, new ContactUsPage()); break;
    // Only the request; the answer is handled by the logout listener in the constructor.
    case Entry::logout: bloc->logout(); break;
    }
}

void SettingsPage::changeEvent(QEvent* event)
{
    // The event can come before the content is built, when retext() would have no banner or footer
    // to write to.
    if (event->type() == QEvent::LanguageChange && content_) retext();
    QWidget::changeEvent(event);
}

void SettingsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Fills the whole page, as the scroll area above it paints no background.
    p.fillRect(rect(), DesktopUI::sectionBackground(this));
}
