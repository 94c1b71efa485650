#include "ui/call_history/call_history_routes.h"

QWidget* CallHistoryRoutes::numberHistory(const NumberHistory&)
{
    return nullptr;
}

QWidget* CallHistoryRoutes::conversation(const Conversation&)
{
    return nullptr;
}

QWidget* CallHistoryRoutes::newContact(const QString&)
{
    return nullptr;
}

QWidget* CallHistoryRoutes::updateContact(const QuorvixContact&)
{
    return nullptr;
}
