#pragma once

#include "ui/base/bloc/base_bloc.h"

#include <memory>

class SipCallManager;

// The root view's controller. Holding the call manager builds it (and with
// it most of the data layer) when the root view first appears.
class AppBloC : public BaseBloC {
public:
    explicit AppBloC(std::shared_ptr<SipCallManager> callManager);
    // Destroys the call manager.
    void dispose() override;

private:
    std::shared_ptr<SipCallManager> callManager_;
};
