#include "ui/settings/change_sms_config_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/destination_picker_view.h"
#include "ui/settings/settings_sheet_bar.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

ChangeSMSConfigPage::ChangeSMSConfigPage(BusinessNumberConfigRef config, QWidget* parent)
    : QWidget(parent), StateWithBloC<ChangeSMSConfigNumberBloC>("ChangeSMSConfigPage"),
      config_(config ? std::move(config) : std::make_shared<BusinessNumberConfig>())
{
    setObjectName(QStringLiteral("ChangeSMSConfigPage"));
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(SettingsSheetBar::make(this, s.smsConfigPageTitle()));
    QPointer<ChangeSMSConfigPage> self(this);
    picker_ = new DestinationPickerView(
        s.smsConfigPageInfo(),
        [self](const Destination& destination) {
            if (self && !self->bloc->isLoading()) self->bloc->changeNumber(destination);
        },
        this);
    column->addWidget(picker_, 1);
    QColor layer = QuorvixColorsX::colors(this).barBackground;
    layer.setAlphaF(0.7);
    new LoadingFullPageWidget(bloc->isLoadingStream(), picker_, QString(), layer);
    rowsSub_ = bloc->stream().listen([self](const QList<DestinationUIModel>& rows) {
        if (self) self->picker_->setRows(rows);
    });
    savedSub_ = bloc->savedStream().listen([self](const bool& saved) {
        if (self && saved) NavigationUtils::pop(self, true);
    });
    errorSub_ = bloc->errorMessageStream().listen([self](const std::optional<QString>& message) {
        if (self && message && !message->isEmpty()) showSnackBar(*message, self);
    });
    bloc->showListOfDestinations(*config_);
}

ChangeSMSConfigPage::~ChangeSMSConfigPage()
{
    rowsSub_.cancel();
    savedSub_.cancel();
    errorSub_.cancel();
}

void ChangeSMSConfigPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).cardBackground);
}
