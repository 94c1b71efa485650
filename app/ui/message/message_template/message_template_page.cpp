#include "ui/message/message_template/message_template_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/kit_font.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/sheet_title.h"
#include "ui/message/message_template/message_template_card.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

const StringsBase& templateStrings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

MessageTemplatePage::MessageTemplatePage(QWidget* parent)
    : QWidget(parent), StateWithBloC<MessageTemplateBloc>("MessageTemplatePage")
{
    setObjectName(QStringLiteral("MessageTemplatePage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new DesktopPageBar(this);
    TXText::Style titleStyle;
    titleStyle.size = kTitleSize;
    titleStyle.weight = 600;
    titleStyle.alignment = Qt::AlignCenter;
    titleStyle.maxLines = 1;
    title_ = new TXText(templateStrings().selectMessageTemplatePageTitle(), titleStyle, bar);
    title_->installEventFilter(this);
    SheetTitle::place(bar, title_);
    outer->addWidget(bar);

    auto* holder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(holder);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setObjectName(QStringLiteral("templateViewport"));
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, #templateViewport, #templateBody"
                                          " { background: transparent; border: none; }"));
    body_ = new QWidget();
    body_->setObjectName(QStringLiteral("templateBody"));
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(10);
    column_->addStretch(1);
    scroll_->setWidget(body_);
    holderLayout->addWidget(scroll_);
    loading_ = new LoadingFullPageWidget(bloc->isLoadingStream(), holder);
    outer->addWidget(holder, 1);

    QPointer<MessageTemplatePage> self(this);
    templates_ = bloc->templateStream().listen([self](const QList<MessageTemplateModel>& templates) {
        if (self) self->showTemplates(templates);
    });
    errors_ = bloc->errorMessageStream().listen([self](const std::optional<QString>& message) {
        if (self && message && !message->isEmpty()) showSnackBar(*message, self);
    });
    bloc->getTemplates();
}

MessageTemplatePage::~MessageTemplatePage()
{
    templates_.cancel();
    errors_.cancel();
}

void MessageTemplatePage::showTemplates(const QList<MessageTemplateModel>& templates)
{
    for (MessageTemplateCard* card : std::as_const(cards_)) {
        column_->removeWidget(card);
        card->deleteLater();
    }
    cards_.clear();
    QPointer<MessageTemplatePage> self(this);
    for (const MessageTemplateModel& model : templates) {
        auto* card = new MessageTemplateCard(model, [self, model] {
            if (self) self->choose(model);
        }, body_);
        column_->insertWidget(column_->count() - 1, card);
        cards_.append(card);
    }
}

void MessageTemplatePage::choose(const MessageTemplateModel& model)
{
    if (!model.fits) {
        AppToast::Options options;
        options.toastLength = AppToast::Length::longLength;
        AppToast::showToast(templateStrings().noTemplateAvailable(), options);
        return;
    }
    NavigationUtils::pop(this, QVariant::fromValue(model));
}

void MessageTemplatePage::fitTitle()
{
    // 18 px, or smaller (down to 14) where a language's title is wider than
    // the bar leaves it.
    TXText::Style style = title_->style();
    qreal size = kTitleSize;
    const QFont font = KitFont::font(title_->font(), kTitleSize, TXText::effectiveWeight(style.weight, style.bold));
    const int advance = QFontMetrics(font).horizontalAdvance(title_->text());
    if (advance > title_->width() && title_->width() > 0)
        size = std::max<qreal>(kMinTitleSize, std::floor(kTitleSize * title_->width() / advance));
    if (size == style.size) return;
    style.size = size;
    title_->setStyle(style);
}

bool MessageTemplatePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == title_ && event->type() == QEvent::Resize) fitTitle();
    return QWidget::eventFilter(watched, event);
}

void MessageTemplatePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        title_->setText(templateStrings().selectMessageTemplatePageTitle());
        fitTitle();
    }
    QWidget::changeEvent(event);
}
