#include "sip/call_manager/call_manager_support.h"

#include "domain/exceptions/app_error.h"

#include "access/access_manager.h"
#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "sip/sip_configuration_properties.h"
#include "ui/base/notices/app_toast.h"
#include "utils/contact_utils.h"
#include "utils/logger.h"
#include "utils/one_shot_timer_impl.h"

#include <QDebug>
#include <QPointer>

#include <stdexcept>
#include <utility>

CallManagerSupport::CallManagerSupport(Environment environment, std::shared_ptr<Logger> logger,
                                       std::shared_ptr<CallRepository> callRepository,
                                       std::shared_ptr<ContactUtils> contactUtils)
    : env_(std::move(environment)), logger_(std::move(logger)), callRepository_(std::move(callRepository)),
      contactUtils_(std::move(contactUtils))
{
}

void CallManagerSupport::callFlow(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[CALL FLOW] ") + line;
}

QString CallManagerSupport::describe(const std::exception_ptr& error)
{
    return AppError(error).describe();
}

QDateTime CallManagerSupport::now() const
{
    return env_.clock ? env_.clock() : QDateTime::currentDateTime();
}

std::unique_ptr<OneShotTimer> CallManagerSupport::makeTimer() const
{
    return env_.timerFactory ? env_.timerFactory() : std::make_unique<OneShotTimerImpl>();
}

std::shared_ptr<AccessManager> CallManagerSupport::accessManager() const
{
    if (env_.accessManager) return env_.accessManager();
    Injector* injector = Injector::instance();
    if (!injector) throw std::runtime_error("no service registry");
    return injector->getDependency<AccessManager>();
}

void CallManagerSupport::notice(const QString& text) const
{
    if (env_.notice) {
        env_.notice(text);
        return;
    }
    AppToast::Options options;
    options.toastLength = AppToast::Length::longLength;
    AppToast::showToast(text, options);
}

QString CallManagerSupport::webSocketUrl(const QString& domain) const
{
    return env_.webSocketUrl ? env_.webSocketUrl(domain) : SipConfigurationProperties::buildFusionPbxWssUrl(domain);
}

void CallManagerSupport::logError(const QString& what, const std::exception_ptr& error) const
{
    if (logger_) logger_->log(what + QStringLiteral(": ") + describe(error));
}

BaseContact CallManagerSupport::builtContact(const QString& number, const QString& name)
{
    QuorvixContact contact;
    contact.contactUuid = QStringLiteral("undefined");
    contact.contactNameGiven = name;
    contact.phones = {PhoneNumber{std::nullopt, number}};
    return BaseContact(contact);
}

void CallManagerSupport::lookupContact(const QString& number, const QString& fallbackName,
                                       std::function<void(std::optional<BaseContact>)> done)
{
    // Each step answers later on the event loop: a manager gone meanwhile
    // ends the lookup there.
    QPointer<CallManagerSupport> self(this);
    auto fail = [self, done](const std::exception_ptr& error) {
        if (!self) return;
        self->logError(QStringLiteral("contact lookup"), error);
        done(std::nullopt);
    };
    auto byExtension = [self, number, fallbackName, done, fail] {
        if (!self) return;
        try {
            self->callRepository_->getExtensions([number, fallbackName, done](const QList<Extension>& extensions) {
                // The last extension with exactly that number.
                for (auto it = extensions.crbegin(); it != extensions.crend(); ++it) {
                    if (it->extension == number) {
                        done(builtContact(it->extension, it->toString()));
                        return;
                    }
                }
                done(builtContact(number, fallbackName));
            });
        } catch (...) {
            fail(std::current_exception());
        }
    };
    try {
        contactUtils_->existContactInPhone(number, [self, number, done, fail, byExtension](
                                                       std::optional<BaseContact> inPhone) {
            if (!self) return;
            if (inPhone) {
                done(inPhone);
                return;
            }
            try {
                self->contactUtils_->existQuorvixContact(number, [self, done, byExtension](std::optional<BaseContact> business) {
                    if (!self) return;
                    if (business) done(business);
                    else byExtension();
                });
            } catch (...) {
                fail(std::current_exception());
            }
        });
    } catch (...) {
        fail(std::current_exception());
    }
}
