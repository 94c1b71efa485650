#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/fax_model.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/list_view/list_rows_model.h"
#include "ui/fax/fax_rows.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class FaxRowDelegate;
class FilterWidget;
class PagedListFrame;
class QTimer;
class RowListView;
class TextEditingController;

namespace CallHistoryViewParts {
class EmptyState;
}

// One list tab of the fax page (Received or Sent): the search bar over the
// rows, the thin paging line, the placeholder rows while the list loads
// anew, and the empty state. A list that ends inside the view while more
// may follow asks for the next page at once.
class FaxListTab : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        BehaviorSubject<QList<FaxModel>>* list = nullptr;
        BehaviorSubject<bool>* pageLoading = nullptr;
        BehaviorSubject<bool>* fullLoading = nullptr;
        // Why page 1 could not load (none: it loaded); shown in place of
        // the rows.
        BehaviorSubject<std::optional<AppError>>* failure = nullptr;
        // The row of a fax, given the text of the search field.
        std::function<FaxRow(const FaxModel&, const QString& search)> rowOf;
        // A row's action.
        std::function<void(const FaxModel&, FaxRow::Action)> onAction;
        // The search text became `text` (after the pause in typing).
        std::function<void(const QString& text)> onSearch;
        // The refresh button; `done` runs when it has finished.
        std::function<void(std::function<void()> done)> onRefresh;
        // The list was scrolled to its end, or ends inside the view.
        std::function<void()> onNextPage;
        // Whether another page may follow.
        std::function<bool()> mayHaveMore;
        DesktopGlyph emptyGlyph;
        std::function<QString()> emptyTitle;
        std::function<QString()> emptyInfo;
    };

    explicit FaxListTab(Inputs inputs, QWidget* parent = nullptr);
    ~FaxListTab() override;

    FilterWidget* searchBar() const { return search_; }
    TextEditingController* searchText() const { return terms_; }
    RowListView* list() const { return list_; }
    PagedListFrame* frame() const { return frame_; }
    FaxRowDelegate* delegate() const { return delegate_; }
    const ListRowsModel<FaxModel>& rows() const { return *model_; }
    // What row `row` shows. Each row is built once and kept until its fax,
    // the search text, the language or the day changes: painting and hit
    // tests read the kept row.
    FaxRow rowAt(int row) const;
    bool listEmpty() const { return listEmpty_; }
    CallHistoryViewParts::EmptyState* emptyState() const { return empty_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fillView();
    void updatePulse();
    void forgetRows() const;

    Inputs in_;
    TextEditingController* terms_ = nullptr;
    FilterWidget* search_ = nullptr;
    RowListView* list_ = nullptr;
    ListRowsModel<FaxModel>* model_ = nullptr;
    FaxRowDelegate* delegate_ = nullptr;
    PagedListFrame* frame_ = nullptr;
    CallHistoryViewParts::EmptyState* empty_ = nullptr;
    QTimer* pulseTimer_ = nullptr;
    QElapsedTimer pulseClock_;
    bool listEmpty_ = false;
    mutable QList<std::optional<FaxRow>> built_;
    mutable QString builtTerms_;
    mutable QDate builtDay_;
    Subscription listSub_;
};

// The picture of the fax screens' empty states: the glyph on a soft disc.
void paintFaxEmptyPicture(QPainter& painter, const QRectF& box, const QWidget* view, const DesktopGlyph& glyph);
