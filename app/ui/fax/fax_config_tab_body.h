#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/fax_configuration.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <QList>
#include <QWidget>

#include <functional>

class ListLoadFailureState;
class LoadingFullPageWidget;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace CallHistoryViewParts {
class EmptyState;
}

// The fax-lines tab of the fax page: one row per fax line (its caller-ID
// name, number and e-mail address, and an edit button that opens the edit
// form), a refresh button, the empty state once a load found no line, and
// the loading layer while the lines load, and why the lines could not load
// while none are shown. It shows what the fax page's controller publishes; a
// saved edit reloads the lines.
class FaxConfigTabBody : public QWidget {
    Q_OBJECT
public:
    FaxConfigTabBody(BehaviorSubject<QList<FaxConfiguration>>& configurations, std::function<void()> reload,
                     BehaviorSubject<bool>& loading, std::function<void(std::function<void()> done)> refresh,
                     QWidget* parent = nullptr);
    ~FaxConfigTabBody() override;

    // Opens the edit form of a line (its row's edit button).
    void edit(const FaxConfiguration& configuration);

    int rowCount() const { return static_cast<int>(shown_.size()); }
    QWidget* rowWidget(int row) const;
    bool emptyStateShown() const;
    bool lastListEmpty() const { return lastEmpty_; }
    // Follows why the lines could not load (none: they loaded).
    void followLoadFailure(BehaviorSubject<std::optional<AppError>>& failure);
    bool loadFailureShown() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showList(const QList<FaxConfiguration>& lines);
    void updateEmpty();

    std::function<void()> reload_;
    std::function<void(std::function<void()>)> refresh_;
    QList<FaxConfiguration> shown_;
    QList<QWidget*> rows_;
    bool lastEmpty_ = false;
    bool loading_ = false;
    bool failed_ = false;
    QStackedLayout* layers_ = nullptr;
    ListLoadFailureState* failureState_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    CallHistoryViewParts::EmptyState* empty_ = nullptr;
    LoadingFullPageWidget* overlay_ = nullptr;
    Subscription listSub_;
    Subscription loadingSub_;
    Subscription failureSub_;
};
