#pragma once

#include "access/node.h"

// The fixed role tree; holding a role grants it and every role below it.
class RoleTreeHierarchy {
public:
    // Built on first use, never changed.
    static const Node& data();
    // The first node, depth-first in pre-order, whose upper-cased name equals
    // `role` upper-cased; null when the tree does not hold it.
    static const Node* find(const QString& role);
};
