#pragma once

#include "ui/settings/business_number_config.h"

#include <functional>
#include <memory>

class QWidget;

// Opens the calling-mode page as a sheet over `from`; `closed` runs when it
// has closed (the opener then reads the calling mode again).
void openCallingModePage(QWidget* from, std::function<void()> closed = {});

// Opens the default-business-number picker for `config` (the calling-mode
// page's own object, which the picker may change) and hands back whether it
// stored a choice. Until one is installed the business-number row does
// nothing when tapped.
using BusinessNumberPicker =
    std::function<void(QWidget* from, std::shared_ptr<BusinessNumberConfig> config, std::function<void(bool)> done)>;
void setBusinessNumberPicker(BusinessNumberPicker picker);
const BusinessNumberPicker& businessNumberPicker();
