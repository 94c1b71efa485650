#pragma once

#include "ui/settings/calling_mode/calling_details_page.h"

// What VoIP mode is, with its advantages and disadvantages.
class CallingDetailsVoIPPage : public CallingDetailsPage {
    Q_OBJECT
public:
    explicit CallingDetailsVoIPPage(QWidget* parent = nullptr);
};
