#pragma once

#include <QString>

// One audio device as the media engine lists it. Both kinds include one
// synthesised entry whose id is "default": the system's current default
// device, labelled "Default (<its name>)".
struct AudioDevice {
    enum class Kind { Input, Output };
    QString id;
    QString label;
    Kind kind = Kind::Input;

    bool operator==(const AudioDevice& other) const
    {
        return id == other.id && label == other.label && kind == other.kind;
    }
};
