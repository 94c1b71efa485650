/*
 * Lays out a sheet with one picker in it and passes a clicked destination on to the subclass
 * through picked(). The picker starts without rows; they are supplied later through picker().
 */
#include "ui/settings/destination_picker_page.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/settings/destination_picker_view.h"
#include "ui/settings/settings_sheet.h"

#include <QPainter>
#include <QVBoxLayout>

// A null config is replaced by an empty one, so config() can dereference the pointer unchecked.
DestinationPickerPage::DestinationPickerPage(const QString& title, const QString& heading,
                                             BusinessNumberConfigRef config, QWidget* parent)
    : QWidget(parent), config_(config ? std::move(config) : std::make_shared<BusinessNumberConfig>())
{
    const SettingsSheet::Frame frame = SettingsSheet::frame(this, title);
    content_ = frame.scroll;
    frame.column->setContentsMargins(0, 0, 0, 0);
    frame.column->setSpacing(0);
    // The virtual call happens on a click, after construction, and so reaches the subclass's
    // override.
    picker_ = new DestinationPickerView(
        heading, [this](const Destination& destination) { picked(destination); }, frame.body);
    frame.column->addWidget(picker_, 1);
}

void DestinationPickerPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).cardBackground);
}
