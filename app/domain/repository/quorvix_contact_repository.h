#pragma once

#include "domain/models/quorvix_contact.h"
#include "domain/result.h"
#include "utils/rx/publish_subject.h"

#include <QList>
#include <QString>

#include <functional>

// The business contacts of the current domain. The repository keeps one list
// that grows page by page (50 contacts a page) for the current search terms
// and mirrors it into the cache database; offline it answers the list it
// holds. Every answer arrives once, later on the event loop, never during
// the call; failures are ResultErrors, nothing throws.
class QuorvixContactRepository {
public:
    template <class T>
    using Answer = std::function<void(Result<T>)>;

    virtual ~QuorvixContactRepository() = default;

    // The contacts page's list: terms that differ (ignoring case) from the
    // last call's restart it at page 1; every call online fetches the next
    // page and answers the whole list held.
    virtual void getAllContactsFromAPI(const QString& terms, Answer<QList<QuorvixContact>> answer) = 0;
    // The next getAllContactsFromAPI starts the list again at page 1 (a
    // refresh of the page). Offline the held list stays.
    virtual void restartContactList() {}
    // One page of the contacts matching `terms`, for the caller-name lookup:
    // the page list, its page counter and its terms stay as they are.
    // Offline (or without a domain) the list held.
    virtual void searchContacts(const QString& terms, Answer<QList<QuorvixContact>> answer) = 0;
    // Creates the contact; the created contact (with the phones sent) is
    // appended to the list.
    virtual void newContact(const QuorvixContact& contact, Answer<QuorvixContact> answer) = 0;
    // Updates the contact; its entry in the list is replaced (appended when
    // it is not held).
    virtual void updateContact(const QuorvixContact& contact, Answer<QuorvixContact> answer) = 0;
    // Every contact whose update the service accepted, as saved, whichever
    // screen saved it: the lists that show it replace its row at once.
    virtual PublishSubject<QuorvixContact>& updatedContactStream() = 0;
    // After a domain change: empties the list and fetches page 1 of the new
    // domain. False on a failure.
    virtual void reloadContactsByChangeDomain(std::function<void(bool)> done) = 0;
};
