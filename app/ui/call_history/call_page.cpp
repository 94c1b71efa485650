#include "ui/call_history/call_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_content_card.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/call_history/call_history_routes.h"
#include "ui/call_history/call_history_view_parts.h"
#include "ui/call_history/call_row_name.h"
#include "ui/call_history/call_tabs_bar.h"
#include "ui/call_history/tab_controller.h"
#include "ui/call_history/voice_mail_page.h"
#include "ui/common/navigation/navigation_utils.h"
#include "utils/app_utils.h"
#include "utils/startup_probe.h"

#include <QEvent>
#include <QPainter>
#include <QImage>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

void paintCallEmpty(QPainter& p, const QRectF& box, const QWidget*)
{
    const QImage picture(QStringLiteral(":/assets/images/call_empty.png"));
    const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), picture,
                QRectF(picture.rect()));
}

}  // namespace

CallPage::CallPage(QWidget* parent) : CallHistoryListPage("CallPageState", parent)
{
    setObjectName(QStringLiteral("CallPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new DesktopToolbar(S().call(), {}, WebMenuIcon::calls, nullptr, this);
    column->addWidget(toolbar_);

    auto* body = new QWidget();
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    tabs_ = new TabController(2, 0, this);
    tabsBar_ = new CallTabsBar(tabs_, {{[] { return S().recentsTab(); }}, {[] { return S().voicemailTab(); }}},
                               [this](int index) { bloc->changeTab(index); }, body);
    bodyLayout->addWidget(tabsBar_);
    stack_ = new QStackedWidget(body);
    bodyLayout->addWidget(stack_, 1);
    column->addWidget(new DesktopContentCard(body, this), 1);

    // The recents list.
    auto* empty = new CallHistoryViewParts::EmptyState(paintCallEmpty, QSize(240, 180), [] { return S().noCalls(); },
                                                       [] { return S().noCallsInfo(); });
    stack_->addWidget(makeListFrame(empty, nullptr));
    voiceMail_ = new VoiceMailPage();
    stack_->addWidget(voiceMail_);
    connect(tabs_, &TabController::indexChanged, this, [this](int index) { stack_->setCurrentIndex(index); });

    startList([this](const CallItem& item) { openHistory(item); });
}

void CallPage::rowsShown(const QList<CallItem>& rows)
{
    if (!rows.isEmpty()) StartupProbe::pageFilled(list_->viewport());
}

QString CallPage::conversationNumber(const CallItem& item) const
{
    return AppUtils::cleanPhoneNumber(CallBloC::getPhoneNumber(item));
}

void CallPage::openHistory(const CallItem& item)
{
    CallHistoryRoutes::NumberHistory history;
    history.number = CallBloC::getPhoneNumber(item);
    history.contact = item.call.contact;
    history.blocked = item.call.callBlock.has_value();
    if (item.call.callBlock) history.callBlockUuid = item.call.callBlock->callBlockUuid;
    QWidget* page = CallHistoryRoutes::numberHistory(history);
    if (!page) return;
    QPointer<CallPage> self(this);
    NavigationUtils::push(this, page, [self](const QVariant& result) {
        if (self && result.toBool()) self->bloc->refreshCalls();
    });
}

void CallPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) toolbar_->setTitle(S().call());
    CallHistoryListPage::changeEvent(event);
}

void CallPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DesktopUI::sectionBackground(this));
}
