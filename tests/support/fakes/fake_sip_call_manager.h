#pragma once

#include "sip/sip_call_manager.h"

class FakeSipCallManager : public SipCallManager {
public:
    int registers = 0;
    int unregisters = 0;
    int destroys = 0;
    bool registered = false;

    void registerAccount() override { ++registers; }
    void unregister() override { ++unregisters; }
    void isRegistered(std::function<void(bool)> answer) override { answer(registered); }
    void destroy() override { ++destroys; }
};
