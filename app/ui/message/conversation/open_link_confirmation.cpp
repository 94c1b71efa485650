#include "ui/message/conversation/open_link_confirmation.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_action_button.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_dialog_view.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/message/conversation/entity_action_sheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const StringsBase& linkStrings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

OpenLinkConfirmation::OpenLinkConfirmation(const QUrl& url, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OpenLinkConfirmation"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    TXText::Style titleStyle;
    titleStyle.size = 16;
    titleStyle.weight = 700;
    column->addWidget(new TXText(linkStrings().openLinkQuestion(), titleStyle, this));
    TXText::Style addressStyle;
    addressStyle.size = 13;
    addressStyle.maxLines = 6;
    addressStyle.themeColor = &QuorvixColors::textSecondary;
    address_ = new TXText(addressText(url), addressStyle, this);
    column->addWidget(address_);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    QPointer<OpenLinkConfirmation> self(this);
    cancel_ = new DesktopActionButton(DesktopGlyph::close(), linkStrings().cancel(), [self] {
        if (self) NavigationUtils::pop(self, false);
    }, false, this);
    open_ = new DesktopActionButton(EntityActionSheet::globe(), linkStrings().openAction(), [self] {
        if (self) NavigationUtils::pop(self, true);
    }, true, this);
    buttons->addWidget(cancel_);
    buttons->addWidget(open_);
    column->addLayout(buttons);
}

QString OpenLinkConfirmation::shownAddress() const
{
    return address_->text();
}

QString OpenLinkConfirmation::addressText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

bool OpenLinkConfirmation::ask(QWidget* context, const QUrl& url, std::function<void()> onOpen)
{
    auto* question = new OpenLinkConfirmation(url);
    return showDesktopDialog(context, question, QSize(460, 320), [onOpen](const QVariant& result) {
        if (result.toBool() && onOpen) onOpen();
    });
}
