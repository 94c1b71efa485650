#pragma once

#include "utils/contact_utils.h"

#include <memory>

class DevicePermissionManager;
class Logger;
class QuorvixContactRepository;

// Looks numbers up among the business contacts with a query of its own, so
// a lookup (an incoming call, an open conversation) never changes the list
// the contacts page shows.
class ContactUtilsImpl : public ContactUtils {
public:
    ContactUtilsImpl(std::shared_ptr<QuorvixContactRepository> repository,
                     std::shared_ptr<DevicePermissionManager> permissions, std::shared_ptr<Logger> logger);

    void existQuorvixContact(const QString& number, Found found) override;
    void existContactInPhone(const QString& number, Found found) override;
    void getPhoneContacts(std::function<void(QList<BaseContact>)> answer) override;

    // True when the phone has at least ten digits and its last ten equal
    // the number's last ten; every character but the digits is ignored.
    static bool comparePhones(const QString& number, const QString& phone);

private:
    std::shared_ptr<QuorvixContactRepository> repository_;
    std::shared_ptr<DevicePermissionManager> permissions_;
    std::shared_ptr<Logger> logger_;
};
