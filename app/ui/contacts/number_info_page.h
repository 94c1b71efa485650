#pragma once

#include "domain/models/base_contact.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/contacts/number_info_bloc.h"
#include "utils/rx/subscription.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class CallStartPages;
class HeaderAvatar;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TXText;

// Everything exchanged with one number: a header with the contact (or the
// bare number) and its badges, the history of calls and messages newest
// first, and a menu of actions (call, message, add or edit the contact,
// block or unblock). Opened as a sheet; closes with true after the number
// was blocked or unblocked.
class NumberInfoPage : public QWidget, public StateWithBloC<NumberInfoBloC> {
    Q_OBJECT
public:
    struct Arguments {
        QString phoneNumber;
        std::optional<BaseContact> contact;
        bool isBlocked = false;
        std::optional<QString> callBlockUuid;
        bool showMoreActions = true;
        bool embedded = false;
    };

    // The actions of the menu, in their order.
    enum class Action { call, message, contact, block, unblock };

    explicit NumberInfoPage(Arguments arguments, QWidget* parent = nullptr);
    ~NumberInfoPage() override;

    // The menu's actions for the page's state and the user's roles.
    QList<Action> actions() const;
    void runAction(Action action);
    // Loads the history again (the refresh control).
    void refresh();
    // A click on the row at `index`: it expands, the others collapse.
    void tapRow(int index);

    const std::optional<BaseContact>& contact() const { return contact_; }
    // The toolbar's least height: 68 with a badge row, 56 without. It grows
    // to keep kToolbarPadding above and below what it shows.
    int toolbarHeight() const;
    static constexpr int kToolbarPadding = 10;
    bool hasMoreActions() const;
    QToolButton* moreButton() const { return more_; }
    TXText* titleText() const { return title_; }
    // The badges shown under the title.
    QStringList badgeTexts() const;
    // The history rows shown (HistoryRowWidget), or none.
    QList<QWidget*> rows() const { return rows_; }
    // The empty-state text is shown (no rows, not loading).
    bool showsEmptyState() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showHeader();
    void showHistory();
    void openActions();
    void callNumber();
    void openConversation();
    void openContactForm();
    void openBlockSheet();
    void closeWithResult();

    Arguments args_;
    std::optional<BaseContact> contact_;
    std::unique_ptr<CallStartPages> pages_;

    QWidget* toolbar_ = nullptr;
    HeaderAvatar* avatar_ = nullptr;
    TXText* title_ = nullptr;
    TXText* number_ = nullptr;
    QWidget* badges_ = nullptr;
    QToolButton* more_ = nullptr;
    TXText* section_ = nullptr;
    QStackedWidget* state_ = nullptr;
    TXText* empty_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<QWidget*> rows_;
    QList<HistoryUIModel> history_;
    bool loading_ = false;
    bool closing_ = false;

    Subscription historySub_;
    Subscription loadingSub_;
    Subscription blockedSub_;
    Subscription unblockedSub_;
    Subscription errorsSub_;
};
