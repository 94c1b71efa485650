#pragma once

#include <QWidget>

#include <functional>

class RowListView;

// A billing tab whose list comes in pages: it asks for the next page when
// the list's end is reached, and while its rows are too few to scroll.
class PagedBillingTab : public QWidget {
public:
    // A further page; whether a further page may hold more.
    using More = std::function<void()>;
    using MayHaveMore = std::function<bool()>;

protected:
    explicit PagedBillingTab(QWidget* parent = nullptr) : QWidget(parent) {}

    // Follows `list` (built by the tab) with the tab's paging actions.
    void followPaging(RowListView* list, More more, MayHaveMore mayHaveMore);
    // The rows changed: once they are laid out, a short list asks for more.
    void askMoreSoon();

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void askMoreIfShort();

    RowListView* pagedList_ = nullptr;
    More more_;
    MayHaveMore mayHaveMore_;
};
