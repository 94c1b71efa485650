#include "ui/settings/change_business_number_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/destination_picker_view.h"
#include "ui/settings/settings_sheet_bar.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

ChangeBusinessNumberPage::ChangeBusinessNumberPage(BusinessNumberConfigRef config, QWidget* parent)
    : QWidget(parent), StateWithBloC<ChangeBusinessNumberBloC>("ChangeBusinessNumberPage"),
      config_(config ? std::move(config) : std::make_shared<BusinessNumberConfig>())
{
    setObjectName(QStringLiteral("ChangeBusinessNumberPage"));
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(SettingsSheetBar::make(this, s.myBusinessNumberInfo()));
    QPointer<ChangeBusinessNumberPage> self(this);
    picker_ = new DestinationPickerView(
        s.myBusinessNumberPageTitle(),
        [self](const Destination& destination) {
            if (!self) return;
            if (self->bloc->changeNumber(destination)) {
                NavigationUtils::pop(self, true);
                return;
            }
            showSnackBar(CustomLocalizationsDelegate::stringsBase->internalServerError(), self);
        },
        this);
    column->addWidget(picker_, 1);
    rowsSub_ = bloc->stream().listen([self](const QList<DestinationUIModel>& rows) {
        if (self) self->picker_->setRows(rows);
    });
    bloc->showListOfDestinations(*config_);
}

ChangeBusinessNumberPage::~ChangeBusinessNumberPage()
{
    rowsSub_.cancel();
}

void ChangeBusinessNumberPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).cardBackground);
}
