#pragma once

// A page of a sheet that hears a click on the dimmed routes around its
// sheet (which closes no sheet): the user reached for a page below, and the
// page may say why it stays. A page class inherits it next to QWidget.
class DesktopBarrierListener {
public:
    virtual ~DesktopBarrierListener() = default;
    virtual void barrierClicked() = 0;
};
