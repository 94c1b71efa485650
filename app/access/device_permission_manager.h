#pragma once

// The device permissions calling needs. The desktop asks for nothing.
class DevicePermissionManager {
public:
    virtual ~DevicePermissionManager() = default;
    virtual bool requestPermission() = 0;
    virtual bool isDeniedPermission() = 0;
    // Opens the system's notification settings; the desktop has none to
    // open and answers false.
    virtual bool openNotificationSettings() { return false; }
};
