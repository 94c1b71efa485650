#pragma once

#include <QString>
#include <QtGlobal>

// A variable the local peers' script sets (empty when it is not set).
inline QString env(const char* name)
{
    return qEnvironmentVariable(name);
}
