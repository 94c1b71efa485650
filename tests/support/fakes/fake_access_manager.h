#pragma once

#include "access/access_manager.h"

// The flags of a FakeAccessManager.
struct FakeAccessFlags {
    bool call = true;
    bool texting = true;
    bool fax = true;
    bool callBlock = true;
    bool voicemail = true;
    bool admin = false;
    bool removeTexting = false;
    bool announces = false;
};

// Access flags the test sets: by default every role, not an administrator,
// and texting cannot be removed. Each computation is counted; with
// `announces` it is also published, as the real manager does.
class FakeAccessManager : public AccessManager, public FakeAccessFlags {
public:
    using Flags = FakeAccessFlags;

    explicit FakeAccessManager(const Flags& flags = {}) : FakeAccessFlags(flags) {}

    // No role at all.
    static Flags noRoles()
    {
        return Flags{.call = false, .texting = false, .fax = false, .callBlock = false, .voicemail = false};
    }

    int computations = 0;

    void determinateAppAccess() override
    {
        ++computations;
        if (announces) determinateAccessController().add(true);
    }
    bool hasCallAccess() const override { return call; }
    bool hasTextingAccess() const override { return texting; }
    bool hasFaxAccess() const override { return fax; }
    bool hasCallBlockAccess() const override { return callBlock; }
    bool hasVoicemailAccess() const override { return voicemail; }
    bool isAdmin() const override { return admin; }
    bool canRemoveTexting() const override { return removeTexting; }
};
