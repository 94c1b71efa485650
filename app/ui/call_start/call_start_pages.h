#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the call decision needs of the screen that starts a call: the
// detour through the verification of the user's mobile number, and the
// notice that no calling mode is on. CallStartPagesImpl opens the real
// pages; tests answer in their place.
class CallStartPages {
public:
    virtual ~CallStartPages() = default;

    // Opens the number page (prefilled with `phoneNumber`) and then the code
    // page; `done` gets true once the number is verified, false when the
    // user left either page. `asGlobalPages`: full pages on the
    // application's navigator instead of sheets.
    virtual void verifyMobileNumber(const std::optional<QString>& phoneNumber, bool asGlobalPages,
                                    std::function<void(bool)> done) = 0;
    // The long toast "no call configuration".
    virtual void showNoCallConfiguration() = 0;
};
