#pragma once

// The device permissions calling needs. The desktop asks for nothing.
class DevicePermissionManager {
public:
    virtual ~DevicePermissionManager() = default;
    virtual bool requestPermission() = 0;
    virtual bool isDeniedPermission() = 0;
};
