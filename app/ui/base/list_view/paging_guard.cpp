#include "ui/base/list_view/paging_guard.h"

PagingGuard::Ticket PagingGuard::restart()
{
    ++generation_;
    return Ticket{generation_, ++serial_, false};
}

std::optional<PagingGuard::Ticket> PagingGuard::nextPage()
{
    if (loadingPage_) return std::nullopt;
    const Ticket ticket{generation_, ++serial_, true};
    loadingPage_ = ticket.serial;
    return ticket;
}

bool PagingGuard::isCurrent(const Ticket& ticket) const
{
    return ticket.generation == generation_;
}

bool PagingGuard::finished(const Ticket& ticket)
{
    if (ticket.furtherPage && loadingPage_ == ticket.serial) {
        loadingPage_.reset();
        return true;
    }
    return false;
}
