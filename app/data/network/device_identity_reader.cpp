#include "data/network/device_identity_reader.h"

std::optional<DeviceIdentity> readDeviceIdentity()
{
    return std::nullopt;
}
