#pragma once

// How one screen starts a call: every screen follows the same decision
// (CallStarter), and differs from the recent-calls list only in these
// points.
struct CallStartRules {
    // The device permission is asked before a VoIP call is requested, and a
    // refusal stops it.
    bool permissionBeforeVoip = true;
    // The device permission is asked (and not consulted) before a cellular
    // call is requested.
    bool permissionBeforeCellular = true;
    // A contact identifier that was given empty is still counted as one use.
    bool countEmptyContactId = false;
    // The verification pages open as full pages on the application's
    // navigator instead of sheets over the screen.
    bool verificationAsGlobalPages = false;
    // A failed read of the stored mobile number is shown, and the call then
    // goes on as if no verification were needed.
    bool showMobileNumberReadError = false;
    // The cellular request first reads the default voice number and shows
    // the connecting card with it while the request is in flight; without
    // it the request is sent alone.
    bool cellularShowsConnecting = true;
    // A refused cellular request shows the request's own error instead of
    // the internal-error text.
    bool cellularShowsRequestError = false;

    // The screens of the family.
    static CallStartRules recents() { return {}; }
    static CallStartRules voicemail()
    {
        CallStartRules rules;
        rules.permissionBeforeVoip = false;
        return rules;
    }
    static CallStartRules numberHistory()
    {
        CallStartRules rules;
        rules.permissionBeforeVoip = false;
        rules.countEmptyContactId = true;
        return rules;
    }
    // The conversation list and the conversation: as a number's history.
    static CallStartRules conversations() { return numberHistory(); }
    static CallStartRules contacts()
    {
        CallStartRules rules;
        rules.permissionBeforeVoip = false;
        rules.permissionBeforeCellular = false;
        rules.verificationAsGlobalPages = true;
        rules.showMobileNumberReadError = true;
        return rules;
    }
    static CallStartRules contactDetail()
    {
        CallStartRules rules;
        rules.permissionBeforeVoip = false;
        rules.permissionBeforeCellular = false;
        rules.cellularShowsConnecting = false;
        rules.cellularShowsRequestError = true;
        return rules;
    }
};
