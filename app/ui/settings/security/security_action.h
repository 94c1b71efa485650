#pragma once

#include <QString>

// The actions the security page's password sheet confirms.
enum class SecurityAction { TRUST_DEVICE };

// "SecurityAction." followed by the action's name.
inline QString securityActionName(SecurityAction action)
{
    switch (action) {
    case SecurityAction::TRUST_DEVICE:
        return QStringLiteral("SecurityAction.TRUST_DEVICE");
    }
    return QString();
}
