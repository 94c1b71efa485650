#pragma once

#include "utils/rx/behavior_subject.h"
#include "utils/rx/publish_subject.h"

#include <variant>

// The application-wide event bus: unread conversations, logout requests,
// domain changes, do-not-disturb changes and two one-shot quick actions.
class GlobalStatus {
public:
    using Unit = std::monostate;

    void setUnreadMessageCount(int count);
    BehaviorSubject<int>& unreadMessageStream() { return unread_; }

    void invokeLogoutRequest();
    PublishSubject<bool>& requestLogoutRequestStream() { return logoutRequest_; }

    void notifyDomainChanged();
    PublishSubject<Unit>& domainChangedStream() { return domainChanged_; }

    void notifyDndChanged(bool value);
    BehaviorSubject<bool>& dndChangedStream() { return dndChanged_; }

    // One-shot quick actions: reading answers the flag and clears it.
    bool takeNewMessageQuickAction();
    bool takeNewFaxQuickAction();
    void setNewMessageQuickAction(bool value) { newMessageQuickAction_ = value; }
    void setNewFaxQuickAction(bool value) { newFaxQuickAction_ = value; }

private:
    BehaviorSubject<int> unread_{0};
    bool newMessageQuickAction_ = false;
    bool newFaxQuickAction_ = false;
    PublishSubject<bool> logoutRequest_;
    PublishSubject<Unit> domainChanged_;
    BehaviorSubject<bool> dndChanged_;
};
