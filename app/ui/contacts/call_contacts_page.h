#pragma once

#include "domain/models/base_contact.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/contacts/call_contacts_bloc.h"
#include "utils/rx/subscription.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BusinessContactsTableDesktop;
class CallStartPages;
class ContactFilterBar;
class ExtensionContactWidget;
class FilterWidget;
class ListLoadFailureState;
class QStackedWidget;
class TextEditingController;
class TXText;
class TXTextField;

// The contacts body: the search row with the list filter, the business
// contacts table or the extensions list, the loading rows and the
// connecting card. In picker mode (the new-message recipient) it also takes
// a typed number and closes with {"number", "name", "id"}.
class CallContactsPage : public QWidget, public StateWithBloC<CallContactsBloC> {
    Q_OBJECT
public:
    explicit CallContactsPage(bool pickerMode = false, std::function<void()> onAdd = nullptr,
                              QWidget* parent = nullptr);
    ~CallContactsPage() override;

    // The search action: the field's text becomes the terms of the three lists.
    void applyFilter();
    // The refresh action: business contacts from page 1 and the extensions.
    QFuture<void> refresh();
    // The picker's arrow: validates the number and closes with it.
    void submitNumber();
    // Reloads the business contacts with the search field's text as typed.
    void reloadBusinessContacts();

    // The row actions, as the table and the list call them.
    void openContact(const QuorvixContact& contact, const QString& phone);
    void openHistory(const QuorvixContact& contact, const QString& phone);
    void openConversation(const QuorvixContact& contact, const QString& phone);
    void openEdit(const QuorvixContact& contact);
    void callAction(const QString& number, const std::optional<QString>& contactId, const QString& name);

    const std::optional<QString>& searchTerms() const { return terms_; }
    TextEditingController* searchText() const { return search_; }
    TextEditingController* numberText() const { return number_; }
    TXTextField* numberField() const { return numberField_; }
    BusinessContactsTableDesktop* businessTable() const { return business_; }
    ExtensionContactWidget* extensionsList() const { return extensions_; }
    ContactFilterBar* filterBar() const { return filterBar_; }
    QStackedWidget* listArea() const { return lists_; }
    // Says why the business contacts could not load, in the table's place.
    ListLoadFailureState* businessFailureState() const { return businessFailure_; }
    bool businessFailureShown() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void onScroll();

    bool pickerMode_;
    std::function<void()> onAdd_;
    std::unique_ptr<CallStartPages> pages_;
    TextEditingController* search_;
    TextEditingController* number_;
    std::optional<QString> terms_;

    QWidget* numberEntry_ = nullptr;
    TXTextField* numberField_ = nullptr;
    TXText* pickerTitle_ = nullptr;
    FilterWidget* filter_ = nullptr;
    ContactFilterBar* filterBar_ = nullptr;
    QStackedWidget* lists_ = nullptr;
    BusinessContactsTableDesktop* business_ = nullptr;
    ListLoadFailureState* businessFailure_ = nullptr;
    ExtensionContactWidget* extensions_ = nullptr;

    Subscription businessSub_;
    Subscription extensionsSub_;
    Subscription fragmentSub_;
    Subscription loadingSub_;
    Subscription errorsSub_;
    Subscription businessFailureSub_;
};
