/*
 * Builds the role tree once and searches it by name without regard to case. The search hands out
 * pointers into that one static tree, so callers may keep them but do not own them. Some roles
 * stand in several places with different children, and the order of the tree decides which of them
 * a search returns.
 */
#include "access/role_tree_hierarchy.h"

namespace {

Node leaf(const char* name)
{
    return Node{QString::fromLatin1(name), {}};
}

Node node(const char* name, QList<Node> children)
{
    return Node{QString::fromLatin1(name), std::move(children)};
}

// A role with the usual three leaves below it.
Node withUserPhonesContact(const char* name)
{
    return node(name, {leaf("ROLE_USER"), leaf("ROLE_DOMAIN_PHONES"), leaf("ROLE_DOMAIN_CONTACT")});
}

Node build()
{
    // ROLE_DOMAIN_PHONES stands first under ROLE_WORKER_FULL with ROLE_USER below it, and later as
    // a bare leaf, for example under ROLE_DOMAIN_TEXTING. A search must meet the fuller node
    // first: a leaf copy placed earlier would hide the role it includes.
    return node("ROLE_SUPER_ADMIN",
                {leaf("ROLE_ALLOWED_TO_SWITCH"),
                 node("ROLE_DOMAIN_BILLING", {leaf("ROLE_USER")}),
                 node("ROLE_ADMIN",
                      {node("ROLE_DOMAIN_ADMIN",
                            {node("ROLE_DOMAIN_SUPER", {leaf("ROLE_USER")}),
                             node("ROLE_WORKER_FULL",
                                  {node("ROLE_DOMAIN_PHONES", {leaf("ROLE_USER")}),
                                   node("ROLE_DOMAIN_EXTENSIONS", {leaf("ROLE_USER")}),
                                   node("ROLE_DOMAIN_CONTACT", {leaf("ROLE_USER")}),
                                   node("ROLE_DOMAIN_CALLBLOCK", {leaf("ROLE_USER")}),
                                   node("ROLE_REMOVE_TEXTING", {leaf("ROLE_USER")}),
                                   withUserPhonesContact("ROLE_DOMAIN_TEXTING"),
                                   node("ROLE_DOMAIN_FAX", {leaf("ROLE_USER")}),
                                   withUserPhonesContact("ROLE_DOMAIN_CALL"),
                                   node("ROLE_EXTENSION_CALL",
                                        {leaf("ROLE_USER"), leaf("ROLE_DOMAIN_PHONES"), leaf("ROLE_DOMAIN_CONTACT"),
                                         leaf("ROLE_DOMAIN_EXTENSIONS"), withUserPhonesContact("ROLE_DOMAIN_CALL")}),
                                   withUserPhonesContact("ROLE_DOMAIN_VOICEMAIL")})})})});
}

const Node* findIn(const Node& n, const QString& upper)
{
    // Testing the node before its children gives the pre-order; `upper` must arrive upper-cased,
    // as only the node's side is converted here.
    if (n.roleName.toUpper() == upper) return &n;
    for (const Node& child : n.children)
        if (const Node* hit = findIn(child, upper)) return hit;
    return nullptr;
}

}  // namespace

const Node& RoleTreeHierarchy::data()
{
    static const Node tree = build();
    return tree;
}

const Node* RoleTreeHierarchy::find(const QString& role)
{
    return findIn(data(), role.toUpper());
}
