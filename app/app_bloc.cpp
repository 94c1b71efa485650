/*
 * Passes the root view's disposal on to the call manager, if one is held.
 */
#include "app_bloc.h"

#include "sip/sip_call_manager.h"

AppBloC::AppBloC(std::shared_ptr<SipCallManager> callManager) : callManager_(std::move(callManager))
{
}

void AppBloC::dispose()
{
    if (callManager_) callManager_->destroy();
}
