#pragma once

#include "domain/models/base_contact.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/contacts/contact_detail_bloc.h"
#include "utils/rx/subscription.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <memory>

class CallStartPages;
class QToolButton;
class QVBoxLayout;
class TXText;

// One business contact: name, initials, e-mail and phones, with a call and
// a message action on every phone and an edit action. Opened as a sheet; it
// closes with whether the contact was edited (true after a saved edit).
class ContactDetailPage : public QWidget, public StateWithBloC<ContactDetailBloC> {
    Q_OBJECT
public:
    explicit ContactDetailPage(BaseContact contact, bool desktop = false, QWidget* parent = nullptr);
    ~ContactDetailPage() override;

    // The phones shown: label ("" without one) and number, in stored order,
    // without the entries whose number is empty.
    static QList<QPair<QString, QString>> visiblePhones(const BaseContact& contact);

    const BaseContact& contact() const { return contact_; }
    bool edited() const { return edited_; }

    // The call start of this page for one of its phones.
    void callAction(const QString& number);
    void messageAction(const QString& number);
    void editAction();
    // Opens the e-mail address with the mail application.
    void openEmail();

    TXText* titleText() const { return title_; }
    QWidget* emailRow() const { return emailRow_; }
    QList<QToolButton*> callButtons() const { return callButtons_; }
    QList<QToolButton*> messageButtons() const { return messageButtons_; }
    QList<TXText*> phoneLabels() const { return phoneLabels_; }
    QToolButton* editButton() const { return edit_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showContact();
    void placeEditButton();

    BaseContact contact_;
    bool desktop_;
    bool edited_ = false;
    bool closing_ = false;
    std::unique_ptr<CallStartPages> pages_;

    TXText* title_ = nullptr;
    QWidget* avatar_ = nullptr;
    QWidget* emailRow_ = nullptr;
    TXText* emailText_ = nullptr;
    QVBoxLayout* phones_ = nullptr;
    QList<QToolButton*> callButtons_;
    QList<QToolButton*> messageButtons_;
    QList<TXText*> phoneLabels_;
    QToolButton* edit_ = nullptr;
    Subscription errors_;
};
