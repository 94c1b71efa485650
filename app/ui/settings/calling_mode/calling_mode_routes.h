#pragma once

#include <functional>

class QWidget;

// Opens the calling-mode page as a sheet over `from`; `closed` runs when it
// has closed (the opener then reads the calling mode again).
void openCallingModePage(QWidget* from, std::function<void()> closed = {});
