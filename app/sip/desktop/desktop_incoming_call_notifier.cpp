#include "sip/desktop/desktop_incoming_call_notifier.h"

namespace {
DesktopIncomingCallNotifier* notifierInstance = nullptr;
}

DesktopIncomingCallNotifier* DesktopIncomingCallNotifier::instance()
{
    return notifierInstance;
}

void DesktopIncomingCallNotifier::setInstance(DesktopIncomingCallNotifier* notifier)
{
    notifierInstance = notifier;
}
