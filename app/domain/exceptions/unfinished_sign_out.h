#pragma once

#include <QList>

#include <stdexcept>

// A sign-out that removed the credentials but left some of the account on
// this computer. The user is signed out; what is left is removed before the
// next sign-in and, when it could be noted for it, at the next start
// (UserRepository::finishSignOut).
class UnfinishedSignOut : public std::runtime_error {
public:
    // What a sign-out may leave behind.
    enum class Leftover {
        savedAccount,  // the stored user, SIP account, real-time and push details
        offlineLists,  // the lists cached for offline use
        accountFiles,  // downloaded files and the account's records (numbers, counts)
    };

    // `noted`: the next start knows what is left.
    explicit UnfinishedSignOut(QList<Leftover> leftovers, bool noted = true)
        : std::runtime_error("the sign-out left part of the account on this computer"),
          leftovers_(std::move(leftovers)),
          noted_(noted)
    {
    }

    // In the order above, each once; empty when nothing stored was left (a
    // step without anything stored failed, e.g. SIP's unregistration).
    const QList<Leftover>& leftovers() const { return leftovers_; }
    // False when the mark for the next start could not be written: what is
    // left goes only before a sign-in while the program runs.
    bool noted() const { return noted_; }

private:
    QList<Leftover> leftovers_;
    bool noted_ = true;
};
