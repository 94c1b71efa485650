#pragma once

#include <QtGlobal>

#include <optional>

// The order of the requests of a paged list: a first page (a first load, a
// search, a refresh) supersedes every request before it, so only the latest
// one may set the rows; a further page is asked for only while no other
// further page is loading. Answers of superseded requests are dropped by
// their owner (isCurrent() false) but still end their request (finished()).
class PagingGuard {
public:
    struct Ticket {
        quint64 generation = 0;
        quint64 serial = 0;
        bool furtherPage = false;
    };

    // A first page: every earlier ticket stops being current.
    Ticket restart();
    // A further page, or none while one is loading.
    std::optional<Ticket> nextPage();
    // Whether the answer of `ticket` may set the rows.
    bool isCurrent(const Ticket& ticket) const;
    // The request of `ticket` has answered (current or not). Ends the
    // loading further page when it is that one; answers true then.
    bool finished(const Ticket& ticket);
    bool pageLoading() const { return loadingPage_.has_value(); }

    // The rule of the list screens: a further page when the scroll position
    // reached the end and no further page is loading.
    bool wantsNextPage(bool atScrollEnd) const { return atScrollEnd && !pageLoading(); }

private:
    quint64 generation_ = 0;
    quint64 serial_ = 0;
    std::optional<quint64> loadingPage_;
};
