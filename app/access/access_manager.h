#pragma once

#include "utils/rx/behavior_subject.h"

// The access flags of the signed-in user, computed from the user's role
// names through the role tree. Read synchronously by repositories and screens.
class AccessManager {
public:
    virtual ~AccessManager() = default;

    // Recomputes the flags from the current user's roles, then publishes
    // true on determinateAccessController(). Never fails towards the caller.
    virtual void determinateAppAccess() = 0;

    virtual bool hasCallAccess() const = 0;
    virtual bool hasTextingAccess() const = 0;
    virtual bool hasFaxAccess() const = 0;
    virtual bool hasCallBlockAccess() const = 0;
    virtual bool hasVoicemailAccess() const = 0;
    virtual bool isAdmin() const = 0;
    virtual bool canRemoveTexting() const = 0;

    // Process-wide; receives true each time a computation has finished.
    static BehaviorSubject<bool>& determinateAccessController();
};
