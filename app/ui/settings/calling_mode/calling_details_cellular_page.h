#pragma once

#include "ui/settings/calling_mode/calling_details_page.h"

// What cellular mode is, how it works, its advantages, disadvantages and what
// it needs.
class CallingDetailsCellularPage : public CallingDetailsPage {
    Q_OBJECT
public:
    explicit CallingDetailsCellularPage(QWidget* parent = nullptr);
};
