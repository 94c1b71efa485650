#pragma once

#include "domain/result.h"

#include <QString>

class QWidget;

// What the user is told after a sign-out: nothing when it was clean, what
// was left on this computer when the credentials went but something else
// did not, and that the sign-out failed when the credentials are still
// there.
class SignOutNotice {
public:
    // Whether the user is signed out after this answer of
    // UserRepository::logOut.
    static bool signedOut(const Result<bool>& result);
    // The text for the sign-in page; empty when there is nothing to say.
    static QString leftBehind(const Result<bool>& result);
    // The text for a sign-out that left the user signed in.
    static QString failed();

    // Shows the sign-in page as the only page, with `notice` (leftBehind())
    // when there is one.
    static void showSignIn(QWidget* context, const QString& notice);
    // The same after the service ended the session: the sign-in page says
    // so and keeps `email`.
    static void showSessionEnded(QWidget* context, const QString& email, const QString& notice);
};
