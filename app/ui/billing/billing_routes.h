#pragma once

#include <functional>

class QWidget;

// Opens the billing page as a sheet over the window of `from` (the
// settings page's Billing entry, for administrators). `closed` runs when
// the page has closed (the settings page then reads its balance again).
void openBillingPage(QWidget* from, std::function<void()> closed = nullptr);
