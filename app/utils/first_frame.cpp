/*
 * Stores one show callback for the process until release runs it.
 */
#include "utils/first_frame.h"

namespace {
std::function<void()>& pendingShow()
{
    static std::function<void()> show;
    return show;
}
} // namespace

void FirstFrame::hold(std::function<void()> show)
{
    pendingShow() = std::move(show);
}

void FirstFrame::release()
{
    if (auto show = std::move(pendingShow())) {
        // Cleared explicitly, since a moved-from std::function has an unspecified value; held() is
        // false by the time show runs.
        pendingShow() = nullptr;
        show();
    }
}

bool FirstFrame::held()
{
    return static_cast<bool>(pendingShow());
}
