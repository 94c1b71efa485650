/*
 * Turns the signed-in user's role names into the seven access flags. A computation clears the
 * flags, fetches the user through the lookup given at construction, finds each role in the tree
 * and walks the whole subtree below it. Flags are only added during that walk, so the order of the
 * user's roles does not matter.
 */
#include "access/access_manager_impl.h"

#include "access/role_tree_hierarchy.h"
#include "di/injector.h"
#include "domain/repository/user_repository.h"

#include <stdexcept>

BehaviorSubject<bool>& AccessManager::determinateAccessController()
{
    static BehaviorSubject<bool> subject;
    return subject;
}

AccessManagerImpl::AccessManagerImpl()
    : AccessManagerImpl([]() -> std::shared_ptr<UserRepository> {
          Injector* injector = Injector::instance();
          if (!injector) throw std::runtime_error("no service registry");
          return injector->getDependency<UserRepository>();
      })
{
}

AccessManagerImpl::AccessManagerImpl(UserRepositoryLookup userRepository) : userRepository_(std::move(userRepository))
{
}

void AccessManagerImpl::determinateAppAccess()
{
    // Cleared first, so a role the user has lost takes its flag with it and a lookup that throws
    // leaves no access.
    hasCallAccess_ = hasTextingAccess_ = hasFaxAccess_ = hasCallBlockAccess_ = false;
    hasVoicemailAccess_ = isAdmin_ = canRemoveTexting_ = false;
    try {
        QStringList roles;
        const Result<User> user = userRepository_()->currentUser();
        // A failed result counts as a user without roles: the flags stay false, yet true is still
        // published.
        if (user.isSuccess()) roles = user.value().roles;
        for (const QString& role : roles)
            if (const Node* node = RoleTreeHierarchy::find(role)) grant(*node);
        determinateAccessController().add(true);
    } catch (...) {
        // The flags keep what they have; nothing is published.
    }
}

void AccessManagerImpl::grant(const Node& node)
{
    grantRole(node.roleName.toUpper());
    // ROLE_DOMAIN_BILLING has only ROLE_USER below it and so yields just isAdmin_, while
    // ROLE_ADMIN reaches all the flags.
    for (const Node& child : node.children) grant(child);
}

void AccessManagerImpl::grantRole(const QString& name)
{
    if (name == QLatin1String("ROLE_DOMAIN_CALL") || name == QLatin1String("ROLE_EXTENSION_CALL")) hasCallAccess_ = true;
    else if (name == QLatin1String("ROLE_DOMAIN_TEXTING")) hasTextingAccess_ = true;
    else if (name == QLatin1String("ROLE_DOMAIN_FAX")) hasFaxAccess_ = true;
    else if (name == QLatin1String("ROLE_DOMAIN_CALLBLOCK")) hasCallBlockAccess_ = true;
    else if (name == QLatin1String("ROLE_DOMAIN_VOICEMAIL")) hasVoicemailAccess_ = true;
    else if (name == QLatin1String("ROLE_SUPER_ADMIN") || name == QLatin1String("ROLE_ADMIN")
             || name == QLatin1String("ROLE_DOMAIN_ADMIN") || name == QLatin1String("ROLE_DOMAIN_BILLING"))
        isAdmin_ = true;
    else if (name == QLatin1String("ROLE_REMOVE_TEXTING")) canRemoveTexting_ = true;
}
