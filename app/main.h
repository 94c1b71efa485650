#pragma once

#include "platform/core/platform_services.h"

class QWidget;

// The application library's entry: installs the platform services, runs the
// start-up steps in order and puts the root view into `mainWindow`. Answers
// false when the window is already gone at the end (the tray's quit was
// chosen while a step was still waiting): the program then simply ends.
bool appMain(QWidget* mainWindow, PlatformServices services);
