#pragma once

#include "sip/sip_call_manager_desktop_noop.h"

// A call manager that counts the registration and teardown requests and
// otherwise answers like the do-nothing variant.
class FakeSipCallManager : public SipCallManagerDesktopNoop {
public:
    int registers = 0;
    int unregisters = 0;
    int destroys = 0;
    bool registered = false;

    void registerAccount() override { ++registers; }
    void unregister() override { ++unregisters; }
    void isRegistered(Answer<bool> answer) override { answer(registered); }
    void destroy() override { ++destroys; }
};
