#pragma once

#include "domain/models/destination.h"
#include "ui/settings/business_number_config.h"

#include <QWidget>

class DestinationPickerView;

// A settings sheet that offers the numbers of a BusinessNumberConfig to pick
// from (the business-number and texting-number pickers): the bar with the
// title, the picker under it; a page says what a pick does.
class DestinationPickerPage : public QWidget {
    Q_OBJECT
public:
    DestinationPickerView* picker() const { return picker_; }

protected:
    DestinationPickerPage(const QString& title, const QString& heading, BusinessNumberConfigRef config,
                          QWidget* parent);

    const BusinessNumberConfig& config() const { return *config_; }
    // The area under the bar (where a loading layer goes).
    QWidget* content() const { return content_; }
    // A row picked (a click on it).
    virtual void picked(const Destination& destination) = 0;

    void paintEvent(QPaintEvent* event) override;

private:
    BusinessNumberConfigRef config_;
    DestinationPickerView* picker_ = nullptr;
    QWidget* content_ = nullptr;
};
