#pragma once

#include "platform/core/platform_services.h"

class QWidget;

// The Linux desktop implementations of the platform services for `window`.
PlatformServices createDesktopPlatformServices(QWidget* window);
