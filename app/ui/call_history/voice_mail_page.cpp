#include "ui/call_history/voice_mail_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/call_history/call_history_routes.h"
#include "ui/call_history/call_history_view_parts.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

void paintVoicemailEmpty(QPainter& p, const QRectF& box, const QWidget* context)
{
    CallHistoryRowDelegate::voicemailGlyph().paint(p, box, QuorvixColorsX::colors(context).primary);
}

}  // namespace

VoiceMailPage::VoiceMailPage(QWidget* parent) : CallHistoryListPage("VoiceMailPageState", parent)
{
    setObjectName(QStringLiteral("VoiceMailPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* empty = new CallHistoryViewParts::EmptyState(paintVoicemailEmpty, QSize(80, 80),
                                                       [] { return S().notVoiceMails(); }, nullptr);
    column->addWidget(makeListFrame(empty, this));
    startList([this](const VoiceMailItem& item) { showAudioPlayer(item); }, false);
}

void VoiceMailPage::showEvent(QShowEvent* event)
{
    CallHistoryListPage::showEvent(event);
    loadFirstPage();
}

void VoiceMailPage::openNumberInfo(const VoiceMailItem& item)
{
    CallHistoryRoutes::NumberHistory history;
    history.number = VoiceMailBloC::getPhoneNumber(item);
    // Named as the row names it: the contact's name when the number is one's.
    history.contact = item.voiceMail.contact;
    history.blocked = item.voiceMail.callBlock.has_value();
    if (item.voiceMail.callBlock) history.callBlockUuid = item.voiceMail.callBlock->callBlockUuid;
    QWidget* page = CallHistoryRoutes::numberHistory(history);
    if (!page) return;
    QPointer<VoiceMailPage> self(this);
    NavigationUtils::push(this, page, [self](const QVariant& result) {
        if (self && result.toBool()) self->bloc->refreshCalls();
    });
}
