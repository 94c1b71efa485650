#pragma once

#include "data/api/base_api.h"

#include <optional>

// This installation's identity as the token refresh sends it: the device
// identifier and the JSON text of the device description.
std::optional<DeviceIdentity> readDeviceIdentity();
