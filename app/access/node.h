#pragma once

#include <QList>
#include <QString>

// One node of the role tree: a role and the roles it includes.
struct Node {
    QString roleName;
    QList<Node> children;
};
