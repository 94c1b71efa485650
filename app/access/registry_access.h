#pragma once

#include <memory>

class AccessManager;

// The registry's access flags, looked up now; null when none is registered
// (or there is no registry).
std::shared_ptr<AccessManager> registryAccessManager();
