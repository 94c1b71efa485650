#include "sip/desktop/desktop_incoming_call_window.h"

DesktopIncomingCallWindow& DesktopIncomingCallWindow::instance()
{
    static DesktopIncomingCallWindow window;
    return window;
}
