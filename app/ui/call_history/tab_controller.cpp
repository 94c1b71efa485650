#include "ui/call_history/tab_controller.h"

TabController::TabController(int length, int initialIndex, QObject* parent)
    : QObject(parent), length_(length), index_(initialIndex)
{
}

void TabController::animateTo(int index)
{
    if (index < 0 || index >= length_ || index == index_) return;
    index_ = index;
    emit indexChanged(index);
}
