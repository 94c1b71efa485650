#pragma once

// Marker for pages that open as wide desktop sheets (conversations, the
// media viewer, templates, the history of one number, call contacts, call
// reports, billing, payments). A page class inherits it next to QWidget.
class DesktopWideSheet {
public:
    virtual ~DesktopWideSheet() = default;
};
