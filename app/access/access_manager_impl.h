#pragma once

#include "access/access_manager.h"

#include <QString>

#include <functional>
#include <memory>

struct Node;
class UserRepository;

class AccessManagerImpl : public AccessManager {
public:
    // The user repository is looked up at each computation, not held: it is
    // built after this manager and itself needs the manager.
    using UserRepositoryLookup = std::function<std::shared_ptr<UserRepository>()>;

    // Looks the user repository up in the registry.
    AccessManagerImpl();
    explicit AccessManagerImpl(UserRepositoryLookup userRepository);

    void determinateAppAccess() override;

    bool hasCallAccess() const override { return hasCallAccess_; }
    bool hasTextingAccess() const override { return hasTextingAccess_; }
    bool hasFaxAccess() const override { return hasFaxAccess_; }
    bool hasCallBlockAccess() const override { return hasCallBlockAccess_; }
    bool hasVoicemailAccess() const override { return hasVoicemailAccess_; }
    bool isAdmin() const override { return isAdmin_; }
    bool canRemoveTexting() const override { return canRemoveTexting_; }

private:
    void grant(const Node& node);
    void grantRole(const QString& upperName);

    UserRepositoryLookup userRepository_;
    bool hasCallAccess_ = false;
    bool hasTextingAccess_ = false;
    bool hasFaxAccess_ = false;
    bool hasCallBlockAccess_ = false;
    bool hasVoicemailAccess_ = false;
    bool isAdmin_ = false;
    bool canRemoveTexting_ = false;
};
