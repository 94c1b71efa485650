#pragma once

#include "platform/core/platform_services.h"

class QWidget;

// The application library's entry: installs the platform services, runs the
// start-up steps in order and puts the root view into `mainWindow`.
void appMain(QWidget* mainWindow, PlatformServices services);
