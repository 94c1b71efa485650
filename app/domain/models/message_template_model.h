#pragma once

#include <QString>

// A predefined text the user can send.
struct MessageTemplateModel {
    QString messageTitle;
    QString messageText;
    // Whether the text is within the stored message length limit.
    bool fits = true;

    bool operator==(const MessageTemplateModel&) const = default;
};
