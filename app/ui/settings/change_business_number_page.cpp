/*
 * Connects the shared destination picker to the bloc that stores the default business number. Rows
 * come in through the bloc's stream; a pick goes back to the bloc, whose answer decides between
 * closing and staying open.
 */
#include "ui/settings/change_business_number_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/destination_picker_view.h"

#include <QPointer>

ChangeBusinessNumberPage::ChangeBusinessNumberPage(BusinessNumberConfigRef config, QWidget* parent)
    : DestinationPickerPage(CustomLocalizationsDelegate::stringsBase->myBusinessNumberInfo(),
                            CustomLocalizationsDelegate::stringsBase->myBusinessNumberPageTitle(), std::move(config),
                            parent),
      StateWithBloC<ChangeBusinessNumberBloC>("ChangeBusinessNumberPage")
{
    setObjectName(QStringLiteral("ChangeBusinessNumberPage"));
    QPointer<ChangeBusinessNumberPage> self(this);
    rowsSub_ = bloc->stream().listen([self](const QList<DestinationUIModel>& rows) {
        if (self) self->picker()->setRows(rows);
    });
    // Runs after listen(), so the rows find their receiver. The accessor is needed because the
    // parameter `config` was already moved into the base class.
    bloc->showListOfDestinations(this->config());
}

void ChangeBusinessNumberPage::picked(const Destination& destination)
{
    if (bloc->changeNumber(destination)) {
        NavigationUtils::pop(this, true);
        return;
    }
    showSnackBar(CustomLocalizationsDelegate::stringsBase->internalServerError(), this);
}
