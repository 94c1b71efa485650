/*
 * Connects the destination picker to the bloc that changes the favourite texting number. The
 * answer arrives later, so the page does not close on the pick itself: it waits for the saved
 * stream, and shows errors as snack bars meanwhile.
 */
#include "ui/settings/change_sms_config_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/destination_picker_view.h"

#include <QPointer>

ChangeSMSConfigPage::ChangeSMSConfigPage(BusinessNumberConfigRef config, QWidget* parent)
    : DestinationPickerPage(CustomLocalizationsDelegate::stringsBase->smsConfigPageTitle(),
                            CustomLocalizationsDelegate::stringsBase->smsConfigPageInfo(), std::move(config), parent),
      StateWithBloC<ChangeSMSConfigNumberBloC>("ChangeSMSConfigPage")
{
    setObjectName(QStringLiteral("ChangeSMSConfigPage"));
    QColor layer = QuorvixColorsX::colors(this).barBackground;
    // At 70 percent opacity the list stays visible beneath the loading layer.
    layer.setAlphaF(0.7);
    new LoadingFullPageWidget(bloc->isLoadingStream(), content(), QString(), layer);
    QPointer<ChangeSMSConfigPage> self(this);
    rowsSub_ = bloc->stream().listen([self](const QList<DestinationUIModel>& rows) {
        if (self) self->picker()->setRows(rows);
    });
    savedSub_ = bloc->savedStream().listen([self](const bool& saved) {
        if (self && saved) NavigationUtils::pop(self, true);
    });
    errorSub_ = bloc->errorMessageStream().listen([self](const std::optional<QString>& message) {
        if (self && message && !message->isEmpty()) showSnackBar(*message, self);
    });
    // Uses the accessor because the parameter was moved from, and comes after the listeners so
    // that they receive the rows.
    bloc->showListOfDestinations(this->config());
}

void ChangeSMSConfigPage::picked(const Destination& destination)
{
    // Ignores a pick while an earlier one is still under way, so two requests cannot overlap.
    if (!bloc->isLoading()) bloc->changeNumber(destination);
}
