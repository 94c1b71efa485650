#include "ui/fax/resend_fax_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "res/theme/quorvix_colors.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/common/sheet_page_parts.h"
#include "ui/fax/fax_destination.h"
#include "ui/fax/fax_document_name.h"
#include "ui/fax/fax_form_parts.h"
#include "ui/fax/fax_glyphs.h"
#include "utils/app_utils.h"
#include "ui/common/desktop_launcher.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

ResendFaxPage::ResendFaxPage(FaxModel fax, QWidget* parent)
    : QWidget(parent), StateWithBloC<ResendFaxBloC>("ResendFaxPageState"), fax_(std::move(fax))
{
    setObjectName(QStringLiteral("ResendFaxPage"));
    recipientText_ = new TextEditingController(FaxDestination::prefill(fax_.faxDestination.value_or(QString())), this);

    QVBoxLayout* column = SheetPageParts::frame(this);
    column->setSpacing(8);
    QWidget* body = column->parentWidget();
    title_ = FaxFormParts::title(S().resendFaxTitle(), body);
    column->addWidget(title_);

    fromLabel_ = FaxFormParts::sectionLabel(S().from() + QLatin1Char(':'), body);
    column->addWidget(fromLabel_);
    // The sending line: its number, then its caller-ID name.
    TXText::Style large;
    large.size = 16;
    const QString fromNumber = fax_.faxCallerIdNumber.value_or(QString());
    if (!fromNumber.isEmpty()) {
        auto* number = new TXText(AppUtils::showPhoneNumberInFormat(fromNumber), large, body);
        column->addWidget(number);
    }
    TXText::Style small;
    small.size = 12;
    small.themeColor = &QuorvixColors::textSecondary;
    column->addWidget(new TXText(fax_.faxCallerIdName.value_or(QString()), small, body));

    recipientBlock_ = FaxFormParts::RecipientBlock::add(column, body, recipientText_);
    column->addSpacing(6);

    column->addWidget(FaxFormParts::readOnly(DesktopGlyph::person(), S().faxRecipientNameLabel(),
                                             fax_.recipientName.value_or(QString()), 16, false, body));
    column->addSpacing(6);
    const QString notes = fax_.notes.value_or(QStringLiteral(" "));
    column->addWidget(FaxFormParts::readOnly(FaxGlyphs::document(), S().faxNotes(), notes, 14, true, body));
    column->addSpacing(6);

    auto* pdfRow = new QHBoxLayout();
    pdfRow->setSpacing(8);
    pdfRow->addWidget(FaxFormParts::glyphView(FaxGlyphs::pdf(), 22, body), 0, Qt::AlignVCenter);
    viewPdf_ = new TXButton([this] { viewPdf(); }, S().viewPdf(), QuorvixColorsX::colors(this).primary,
                            std::nullopt, body);
    viewPdf_->setObjectName(QStringLiteral("FaxViewPdf"));
    viewPdf_->setBackgroundSlot(&QuorvixColors::barBackground);
    pdfRow->addWidget(viewPdf_);
    pdfRow->addStretch(1);
    column->addLayout(pdfRow);

    column->addSpacing(16);
    send_ = new TXButton([this] { sendPressed(); }, S().sendFax(), body);
    send_->setObjectName(QStringLiteral("FaxResendButton"));
    column->addWidget(send_);
    column->addStretch(1);

    sending_ = new LoadingFullPageWidget(bloc->isLoadingStream(), this, S().sendingNewFax());

    QPointer<ResendFaxPage> self(this);
    sentSub_ = bloc->sendFaxStream().listen([self](const QString& destination) {
        if (!self) return;
        QTimer::singleShot(0, self, [self, destination] {
            if (self) NavigationUtils::pop(self, QVariant(destination));
        });
    });
    pathSub_ = bloc->documentPathStream().listen([self](const QString& path) {
        if (self && !path.isEmpty()) DesktopLauncher::openFile(self, path);
    });
    errorSub_ = bloc->errorMessageStream().listen([self](const std::optional<QString>& message) {
        if (self && message && !message->isEmpty()) showSnackBar(*message, self);
    });
}

ResendFaxPage::~ResendFaxPage()
{
    sentSub_.cancel();
    pathSub_.cancel();
    errorSub_.cancel();
}

void ResendFaxPage::sendPressed()
{
    if (recipientBlock_.field->validate()) return;
    const std::optional<QString> destination = FaxDestination::fromField(recipientText_->text());
    if (!destination || !fax_.faxFileUuid || fax_.faxFileUuid->isEmpty()) return;
    bloc->resendFax(*fax_.faxFileUuid, *destination);
}

void ResendFaxPage::viewPdf()
{
    if (!fax_.faxFileUuid || fax_.faxFileUuid->isEmpty()) return;
    AppToast::Options options;
    options.gravity = ToastView::Gravity::bottom;
    AppToast::showToast(S().downloading(), options);
    bloc->getFaxDocument(*fax_.faxFileUuid, FaxDocumentName::of(fax_, QDateTime::currentDateTime()));
}

void ResendFaxPage::retext()
{
    title_->setText(S().resendFaxTitle());
    fromLabel_->setText(S().from() + QLatin1Char(':'));
    recipientBlock_.retext();
    viewPdf_->setText(S().viewPdf());
    send_->setText(S().sendFax());
}

void ResendFaxPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void ResendFaxPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
