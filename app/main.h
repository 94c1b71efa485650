#pragma once

#include "platform/core/platform_services.h"

class QWidget;

// The application library's entry: installs the platform services, runs the
// start-up steps in order and puts the root view into `mainWindow`. Answers
// false when the window is already gone at the end (the tray's quit was
// chosen while a step was still waiting): the program then simply ends.
bool appMain(QWidget* mainWindow, PlatformServices services);

// Starts the start-up work that needs neither the window nor the platform
// services on a worker thread (the TLS library's set-up), so that it runs
// while they are built.
// Called right after the application object; appMain calls it too (a second
// call does nothing).
void appPrepare();
