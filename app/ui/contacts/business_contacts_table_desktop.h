#pragma once

#include "domain/models/quorvix_contact.h"
#include "ui/base/list_view/list_rows_model.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class RowListView;
class BusinessContactRowDelegate;

// The business contacts as a table: full name, phone (with the count of
// further phones and the call, message and history actions), e-mail (only
// when the table is at least 720 wide) and the Edit button. Each callback
// gets the contact and its first phone ("" when it has none).
class BusinessContactsTableDesktop : public QWidget {
    Q_OBJECT
public:
    using ContactAction = std::function<void(const QuorvixContact&, const QString& phone)>;
    struct Callbacks {
        ContactAction tap;
        ContactAction call;     // none: no call buttons
        ContactAction message;  // none: no message buttons
        ContactAction history;
        std::function<void(const QuorvixContact&)> edit;
    };
    enum Button { callButton = 1, messageButton, historyButton, editButton };
    enum Column { nameColumn, phoneColumn, emailColumn, actionsColumn };

    static constexpr int kWideFrom = 720;

    BusinessContactsTableDesktop(Callbacks callbacks, QWidget* parent = nullptr);

    void setContacts(const QList<QuorvixContact>& contacts);
    void setSearch(const QString& search);
    void setCallbacks(Callbacks callbacks);

    bool isWide() const { return width() >= kWideFrom; }
    RowListView* list() const { return list_; }
    QWidget* header() const { return header_; }
    // The buttons a row shows, in order (Button values).
    QList<int> rowButtons(int row) const;
    // Where a column's title, and a row's cell of that column, lie in the
    // table (a null rectangle: no such column or row).
    QRect headerColumn(Column column) const;
    QRect rowColumn(int row, Column column) const;

    // The first phone of a contact, "" without phones.
    static QString firstPhone(const QuorvixContact& contact);
    // The phone cell: the first phone in display form and "  +N" for N
    // further phones, or "—" without a phone.
    static QString phoneCell(const QuorvixContact& contact);

signals:
    void reachedEnd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onButton(int row, int id);

    Callbacks callbacks_;
    QWidget* header_ = nullptr;
    RowListView* list_ = nullptr;
    ListRowsModel<QuorvixContact>* model_ = nullptr;
    BusinessContactRowDelegate* delegate_ = nullptr;
};
