#include "ui/call/softphone/softphone_panel.h"

#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "res/theme/quorvix_colors_x.h"
#include "sip/desktop/desktop_call_waiting.h"
#include "sip/desktop/desktop_parking_slots.h"
#include "sip/desktop/desktop_softphone.h"
#include "sip/sip_call_manager.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/desktop/desktop_toolbar_button.h"
#include "ui/base/text/tx_text.h"
#include "ui/call/call_texts.h"
#include "ui/call/sip_call/sip_bloc.h"
#include "ui/call/softphone/softphone_active_call_card.h"
#include "ui/call/softphone/softphone_call_waiting_card.h"
#include "ui/call/softphone/softphone_calling_card.h"
#include "ui/call/softphone/softphone_dialer.h"
#include "ui/call/softphone/softphone_held_call_card.h"
#include "ui/call/softphone/softphone_incoming_card.h"
#include "ui/call/softphone/softphone_panel_model.h"
#include "ui/call/softphone/softphone_park_section.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QWidget* gap(int height, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setFixedHeight(height);
    return w;
}

}  // namespace

SoftphonePanel::Services SoftphonePanel::fromRegistry()
{
    Services s;
    Injector* i = Injector::instance();
    s.bloc = i->getNewBloc<SipBloC>();
    s.callManager = i->getDependency<SipCallManager>();
    s.callRepository = i->getOptionalDependency<CallRepository>();
    s.parkingSlots = &DesktopParkingSlots::instance();
    s.callWaiting = &DesktopCallWaiting::instance();
    s.close = [] { DesktopSoftphone::instance().close(); };
    return s;
}

SoftphonePanel::SoftphonePanel(QWidget* parent) : SoftphonePanel(fromRegistry(), parent) {}

SoftphonePanel::SoftphonePanel(Services services, QWidget* parent) : QWidget(parent), services_(std::move(services))
{
    setObjectName(QStringLiteral("SoftphonePanel"));
    setFixedWidth(kWidth);
    model_ = new SoftphonePanelModel(services_.bloc, services_.callManager, services_.callRepository,
                                     *services_.parkingSlots, this);

    auto* column = new QVBoxLayout(this);
    // The left edge carries the border.
    column->setContentsMargins(1, 0, 0, 0);
    column->setSpacing(0);
    const auto close = services_.close;
    close_ = new DesktopToolbarButton(DesktopGlyph::close(), QString(), [close] {
        if (close) close();
    });
    close_->setToolTipSource(callText(StringKey::softphoneShortcutHint));
    header_ = new DesktopToolbar(callStrings().softphoneTitle(), {close_}, WebMenuIcon::phone, nullptr, this);
    column->addWidget(header_);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SoftphoneScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(16, 4, 16, 16);
    content->setSpacing(0);

    TXText::Style noticeStyle;
    noticeStyle.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    noticeStyle.themeColor = &QuorvixColors::error;
    noticeStyle.weight = 500;
    notice_ = new TXText(QString(), noticeStyle, body);
    notice_->setObjectName(QStringLiteral("SoftphoneNotice"));
    noticeGap_ = gap(10, body);
    waiting_ = new SoftphoneCallWaitingCard(*services_.callWaiting, body);
    waitingGap_ = gap(10, body);
    held_ = new SoftphoneHeldCallCard(*services_.callWaiting, body);
    heldGap_ = gap(10, body);
    dialer_ = new SoftphoneDialer(model_, body);
    calling_ = new SoftphoneCallingCard(model_, body);
    incoming_ = new SoftphoneIncomingCard(model_, body);
    active_ = new SoftphoneActiveCallCard(model_, body);
    park_ = new SoftphoneParkSection(model_, body);
    for (QWidget* w : std::initializer_list<QWidget*>{notice_, noticeGap_, waiting_, waitingGap_, held_, heldGap_, dialer_, calling_,
                                                      incoming_, active_})
        content->addWidget(w);
    content->addSpacing(16);
    content->addWidget(park_);
    content->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // The second calls follow the call-waiting service directly.
    QPointer<SoftphonePanel> self(this);
    waitingSubscription_ = services_.callWaiting->waiting().listen([self](const std::optional<DesktopOtherCall>& call) {
        if (!self) return;
        if (call) self->waiting_->setCall(*call);
        self->waiting_->setVisible(call.has_value());
        self->waitingGap_->setVisible(call.has_value());
    });
    heldSubscription_ = services_.callWaiting->held().listen([self](const std::optional<DesktopOtherCall>& call) {
        if (!self) return;
        if (call) self->held_->setCall(*call);
        self->held_->setVisible(call.has_value());
        self->heldGap_->setVisible(call.has_value());
    });

    connect(model_, &SoftphonePanelModel::changed, this, &SoftphonePanel::refresh);
    refresh();
    model_->start();
}

SoftphonePanel::~SoftphonePanel()
{
    waitingSubscription_.cancel();
    heldSubscription_.cancel();
    // The model stops listening before the controller's streams close.
    delete model_;
    model_ = nullptr;
    if (services_.bloc) services_.bloc->dispose();
}

QWidget* SoftphonePanel::mainCard() const
{
    switch (model_->mainCard()) {
    case SoftphonePanelModel::MainCard::incoming:
        return incoming_;
    case SoftphonePanelModel::MainCard::calling:
        return calling_;
    case SoftphonePanelModel::MainCard::active:
        return active_;
    case SoftphonePanelModel::MainCard::dialer:
        break;
    }
    return dialer_;
}

void SoftphonePanel::refresh()
{
    if (!model_) return;
    QWidget* shown = mainCard();
    // A card is refreshed before it shows, so it never shows stale values.
    if (shown == dialer_) dialer_->refresh();
    else if (shown == calling_) calling_->refresh();
    else if (shown == incoming_) incoming_->refresh();
    else active_->refresh();
    for (QWidget* card : std::initializer_list<QWidget*>{dialer_, calling_, incoming_, active_})
        card->setVisible(card == shown);
    park_->refresh();
    const QString notice = model_->noticeText();
    notice_->setText(notice);
    notice_->setVisible(!notice.isEmpty());
    noticeGap_->setVisible(!notice.isEmpty());
}

void SoftphonePanel::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.pageBackground);
    p.fillRect(QRect(0, 0, 1, height()), c.border);
}

void SoftphonePanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        header_->setTitle(callStrings().softphoneTitle());
        refresh();
    }
    QWidget::changeEvent(event);
}
