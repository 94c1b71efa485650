#pragma once

#include "access/device_permission_manager.h"

// The desktop grants every permission calling needs.
class DevicePermissionManagerImpl : public DevicePermissionManager {
public:
    bool requestPermission() override { return true; }
    bool isDeniedPermission() override { return false; }
};
