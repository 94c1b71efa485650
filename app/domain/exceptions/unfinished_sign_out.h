#pragma once

#include <QList>

#include <stdexcept>

// A sign-out that removed the credentials but left some of the account on
// this computer. The user is signed out; what is left is removed at the next
// start (UserRepository::finishSignOut).
class UnfinishedSignOut : public std::runtime_error {
public:
    // What a sign-out may leave behind.
    enum class Leftover {
        savedAccount,  // the stored user, SIP account, real-time and push details
        offlineLists,  // the lists cached for offline use
        accountFiles,  // downloaded files and the account's records (numbers, counts)
    };

    explicit UnfinishedSignOut(QList<Leftover> leftovers)
        : std::runtime_error("the sign-out left part of the account on this computer"), leftovers_(std::move(leftovers))
    {
    }

    // In the order above, each once; empty when nothing stored was left (a
    // step without anything stored failed, e.g. SIP's unregistration).
    const QList<Leftover>& leftovers() const { return leftovers_; }

private:
    QList<Leftover> leftovers_;
};
