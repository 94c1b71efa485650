#include "data/repositories_impl/billing_repository_impl.h"

#include "access/access_manager.h"
#include "access/registry_access.h"
#include "data/api/billing_api.h"
#include "data/dao/user_dao.h"
#include "data/network/network_status_handler.h"
#include "data/repositories_impl/repository_calls.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "utils/logger.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <type_traits>

BillingRepositoryImpl::BillingRepositoryImpl(std::shared_ptr<BillingApi> billingApi, std::shared_ptr<Logger> logger,
                                             std::shared_ptr<NetworkStatusHandler> networkStatus,
                                             std::shared_ptr<UserDao> userDao)
    : BillingRepositoryImpl(std::move(billingApi), std::move(logger), std::move(networkStatus), std::move(userDao),
                            registryAccessManager)
{
}

BillingRepositoryImpl::BillingRepositoryImpl(std::shared_ptr<BillingApi> billingApi, std::shared_ptr<Logger> logger,
                                             std::shared_ptr<NetworkStatusHandler> networkStatus,
                                             std::shared_ptr<UserDao> userDao, AccessManagerLookup accessManager)
    : billingApi_(std::move(billingApi)),
      logger_(std::move(logger)),
      networkStatus_(std::move(networkStatus)),
      userDao_(std::move(userDao)),
      accessManager_(std::move(accessManager))
{
}

bool BillingRepositoryImpl::isAdmin() const
{
    const std::shared_ptr<AccessManager> access = accessManager_ ? accessManager_() : nullptr;
    return access && access->isAdmin();
}

bool BillingRepositoryImpl::online() const
{
    return networkStatus_->isOnline();
}

std::optional<QString> BillingRepositoryImpl::currentDomain() const
{
    std::optional<QString> domain = userDao_->getCurrentDomain();
    if (domain && domain->isEmpty()) domain.reset();
    return domain;
}

void BillingRepositoryImpl::later(std::function<void()> answer)
{
    RepositoryCalls::later(&context_, std::move(answer));
}

template <class T, class Call>
void BillingRepositoryImpl::forward(Call call, Answer<T> done)
{
    RepositoryCalls::forward<T>(shared_from_this(), &context_, std::move(call), std::move(done));
}

double BillingRepositoryImpl::openTotal(const QList<InvoiceModel>& invoices)
{
    double sum = 0.0;
    for (const InvoiceModel& invoice : invoices) {
        if (invoice.status == InvoiceStatus::OPEN) sum += invoice.total;
    }
    return sum;
}

template <class T>
void BillingRepositoryImpl::addPage(Paged<T>& list, int fetchedPage, const QList<T>& fetched)
{
    if (fetchedPage == 1) {
        *list.items = fetched;
    } else {
        // A short page is asked for again on the next paging: what is already
        // held of it comes back and is dropped.
        QSet<QString> recent;
        for (qsizetype i = std::max<qsizetype>(0, list.items->size() - BillingApi::kPageSize); i < list.items->size(); ++i)
            recent.insert(list.items->at(i).id);
        for (const T& item : fetched) {
            if (!recent.contains(item.id)) list.items->append(item);
        }
    }
    if (fetched.size() == BillingApi::kPageSize) list.page = fetchedPage + 1;
}

template <class T, class Fetch>
void BillingRepositoryImpl::paged(Paged<T>& list, bool refresh, bool isPaginate, Fetch fetch,
                                  Answer<std::shared_ptr<const QList<T>>> done)
{
    using Held = std::shared_ptr<const QList<T>>;
    using R = Result<Held>;
    if (!list.items->isEmpty() && !refresh && !isPaginate) {
        later([items = list.items, done] { done(R::success(items)); });
        return;
    }
    auto self = shared_from_this();
    Paged<T>* target = &list;  // a member of self
    networkStatus_->initConnectivity([self, target, refresh, fetch, done] {
        try {
            const std::optional<QString> domain = self->currentDomain();
            if (!domain || !self->isAdmin()) {
                // Nothing of the service to show: a refresh starts an empty list.
                if (refresh) {
                    ++target->epoch;
                    target->page = 1;
                    target->items = std::make_shared<QList<T>>();
                }
                done(R::success(target->items));
                return;
            }
            if (!self->online()) {
                // What is held stays as it is, and the caller learns why
                // nothing new came.
                done(R::error(CustomLocalizationsDelegate::stringsBase->notNetworkConnect()));
                return;
            }
            if (refresh) {
                ++target->epoch;
                target->page = 1;
            }
            const quint64 epoch = target->epoch;
            const int page = target->page;
            const quint64 generation = self->generation_;
            const quint64 since = self->paymentClock_;
            self->template forward<Held>(
                [self, target, fetch, domain, refresh, epoch, page, generation, since](auto answer, auto failed) {
                    fetch(*domain, page,
                          [self, target, refresh, epoch, page, generation, since, answer](QList<T> fetched) {
                              // An answer for a list since refreshed or reset changes nothing.
                              if (generation == self->generation_ && epoch == target->epoch) {
                                  if (refresh) {
                                      // A new list: one handed out before stays as it was.
                                      target->items = std::make_shared<QList<T>>();
                                      target->page = 1;
                                  }
                                  if (!fetched.isEmpty()) addPage(*target, page, fetched);
                                  if constexpr (std::is_same_v<T, InvoiceModel>) {
                                      // A first page the service answered sets the balance, also
                                      // to nothing when it holds no open invoice (an empty list
                                      // would otherwise keep the last balance).
                                      if (page == 1) {
                                          self->balanceDue_ = openTotal(fetched);
                                          self->balanceKnown_ = true;
                                      }
                                      self->settlePending(fetched, since);
                                  }
                              }
                              answer(target->items);
                          },
                          failed);
                },
                done);
        } catch (...) {
            done(self->template failure<Held>(AppError::current()));
        }
    });
}

void BillingRepositoryImpl::getInvoices(bool refresh, bool isPaginate, Answer<InvoiceList> done)
{
    auto api = billingApi_;
    paged<InvoiceModel>(
        invoices_, refresh, isPaginate,
        [api](const QString& domain, int page, auto answer, auto failed) {
            api->getInvoices(domain, BillingApi::kPageSize, page, answer, failed);
        },
        std::move(done));
}

void BillingRepositoryImpl::getPaymentsMade(bool refresh, bool isPaginate, Answer<PaymentList> done)
{
    auto api = billingApi_;
    paged<PaymentMadeModel>(
        payments_, refresh, isPaginate,
        [api](const QString& domain, int page, auto answer, auto failed) {
            api->getPaymentsMade(domain, BillingApi::kPageSize, page, answer, failed);
        },
        std::move(done));
}

double BillingRepositoryImpl::getBalanceDue()
{
    if (!invoices_.items->isEmpty()) balanceDue_ = openTotal(*invoices_.items);
    return balanceDue_;
}

void BillingRepositoryImpl::getBalanceDueFromApi(std::function<void(double)> done)
{
    auto self = shared_from_this();
    try {
        const std::optional<QString> domain = currentDomain();
        if (online() && domain && isAdmin()) {
            const quint64 generation = generation_;
            billingApi_->getInvoices(
                *domain, BillingApi::kPageSize, 1,
                [self, generation, done](const QList<InvoiceModel>& firstPage) {
                    // No invoice at all is a balance of nothing, not the last one read.
                    if (generation == self->generation_) {
                        self->balanceDue_ = openTotal(firstPage);
                        self->balanceKnown_ = true;
                    }
                    done(self->balanceDue_);
                },
                [self, done](const AppError& error) {
                    self->logException(error);
                    done(self->balanceDue_);
                });
            return;
        }
    } catch (...) {
        logException(AppError::current());
    }
    later([self, done] { done(self->balanceDue_); });
}

void BillingRepositoryImpl::getPaymentsMethod(Answer<QList<PaymentMethodModel>> done)
{
    using R = Result<QList<PaymentMethodModel>>;
    auto self = shared_from_this();
    if (!isAdmin()) {
        methods_.clear();
        later([done] { done(R::success({})); });
        return;
    }
    if (!online()) {
        // The methods held stay for the payment page.
        later([done] { done(R::error(CustomLocalizationsDelegate::stringsBase->notNetworkConnect())); });
        return;
    }
    const quint64 generation = generation_;
    forward<QList<PaymentMethodModel>>(
        [self, generation](auto answer, auto failed) {
            self->billingApi_->getPaymentsMethod(
                [self, generation, answer](const QList<PaymentMethodModel>& all) {
                    QList<PaymentMethodModel> enabled;
                    for (const PaymentMethodModel& method : all) {
                        if (method.enable) enabled << method;
                    }
                    if (generation == self->generation_) self->methods_ = enabled;
                    answer(enabled);
                },
                failed);
        },
        std::move(done));
}

void BillingRepositoryImpl::methodAction(Action action, const QString& methodId, Answer<bool> done)
{
    if (!isAdmin()) {
        later([done] { done(Result<bool>::success(false)); });
        return;
    }
    // Refused without a request, with the reason.
    if (!online()) {
        later([done] { done(Result<bool>::error(CustomLocalizationsDelegate::stringsBase->notNetworkConnect())); });
        return;
    }
    auto api = billingApi_;
    forward<bool>([api, action, methodId](auto answer, auto failed) { ((*api).*action)(methodId, answer, failed); },
                  std::move(done));
}

void BillingRepositoryImpl::stopRecurrent(const QString& methodId, Answer<bool> done)
{
    methodAction(&BillingApi::stopRecurrent, methodId, std::move(done));
}

void BillingRepositoryImpl::doRecurrent(const QString& methodId, Answer<bool> done)
{
    methodAction(&BillingApi::doRecurrent, methodId, std::move(done));
}

void BillingRepositoryImpl::disablePaymentMethod(const QString& methodId, Answer<bool> done)
{
    methodAction(&BillingApi::disablePaymentMethod, methodId, std::move(done));
}

void BillingRepositoryImpl::getInvoiceDocument(const QString& invoiceId, const DocumentModel& document,
                                               Answer<QString> done)
{
    auto api = billingApi_;
    forward<QString>([api, invoiceId, document](auto answer, auto failed) {
        api->getInvoiceDocument(invoiceId, document, answer, failed);
    }, std::move(done));
}

void BillingRepositoryImpl::getPaymentDocument(const QString& transactionId, const DocumentModel& document,
                                               Answer<QString> done)
{
    auto api = billingApi_;
    forward<QString>([api, transactionId, document](auto answer, auto failed) {
        api->getPaymentDocument(transactionId, document, answer, failed);
    }, std::move(done));
}

void BillingRepositoryImpl::pay(PaymentCall send, QString body, Answer<bool> done)
{
    auto api = billingApi_;
    auto text = std::make_shared<QString>(std::move(body));
    forward<bool>(
        [api, send, text](auto answer, auto failed) {
            QString moved = std::move(*text);
            ((*api).*send)(std::move(moved), answer, failed);
        },
        std::move(done));
}

bool BillingRepositoryImpl::outcomeUnknown(const AppError& error)
{
    if (const auto* server = error.as<ServerException>()) {
        // The service answered: a refusal (4xx, an unrecovered sign-in)
        // charged nothing, anything else may have come after the charge.
        if (server->code() == ServerException::kUnauthorizedUnrecovered) return false;
        return !server->hasCode() || server->code() < 400 || server->code() >= 500;
    }
    // Only a connection that never came up is sure to have sent nothing.
    if (const auto* socket = error.as<SocketException>()) return socket->kind() != SocketException::Kind::neverConnected;
    // An answer cut short, too large or sent elsewhere came after the
    // service took the request; so may anything unforeseen.
    if (!error.isText()) return true;
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    return error.text() == s.answerCutShort() || error.text() == s.answerTooLarge()
        || error.text() == s.redirectRefused();
}

void BillingRepositoryImpl::settlePending(const QList<InvoiceModel>& shown, quint64 since)
{
    for (const InvoiceModel& invoice : shown) {
        const auto it = pending_.constFind(invoice.id);
        if (it != pending_.cend() && *it <= since) pending_.erase(it);
    }
}

void BillingRepositoryImpl::makePayment(const InvoicePaymentModel& request, Answer<bool> done)
{
    const StringsBase& strings = *CustomLocalizationsDelegate::stringsBase;
    if (!isAdmin()) {
        later([done, text = strings.forbidden()] { done(Result<bool>::error(text)); });
        return;
    }
    if (pending_.contains(request.invoiceId)) {
        later([done, text = strings.paymentAwaitingReload()] { done(Result<bool>::error(text)); });
        return;
    }
    InvoicePaymentModel attempt = request;  // wipes itself when it goes
    attempt.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString body;
    switch (attempt.type) {
    case InvoicePaymentModel::kNewCard: body = attempt.newPaymentUsingNewCreditCardToJson(); break;
    case InvoicePaymentModel::kNewBankAccount: body = attempt.newPaymentUsingNewACHToJson(); break;
    case InvoicePaymentModel::kStoredMethod: body = attempt.newPaymentUsingExistMethodToJson(); break;
    default:
        later([done] { done(Result<bool>::success(false)); });
        return;
    }
    // From the moment it may have been charged, the invoice is pending until
    // a list from the service shows it again.
    std::weak_ptr<BillingRepositoryImpl> weak = weak_from_this();
    const QString invoiceId = attempt.invoiceId;
    const quint64 generation = generation_;
    auto hold = [weak, invoiceId, generation] {
        const auto self = weak.lock();
        if (self && generation == self->generation_) self->pending_.insert(invoiceId, ++self->paymentClock_);
    };
    auto api = billingApi_;
    auto text = std::make_shared<QString>(std::move(body));
    forward<bool>(
        [api, text, hold](auto answer, auto failed) {
            QString moved = std::move(*text);
            api->makePayment(
                std::move(moved),
                [answer, hold](bool accepted) {
                    if (accepted) hold();
                    answer(accepted);
                },
                [failed, hold](const AppError& error) {
                    if (outcomeUnknown(error)) {
                        hold();
                        failed(AppError(CustomLocalizationsDelegate::stringsBase->paymentOutcomeUnknown()));
                        return;
                    }
                    // The service says the invoice is not open, or that this
                    // payment came already: it has changed since it was listed.
                    if (const auto* server = error.as<ServerException>()) {
                        const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
                        const QString message = server->message().value_or(QString());
                        if (message == s.invoiceNotOpen() || message == s.paymentAlreadySent()) hold();
                    }
                    failed(error);
                });
        },
        std::move(done));
}

void BillingRepositoryImpl::registerNewCreditCard(const InvoicePaymentModel& request, Answer<bool> done)
{
    if (!isAdmin()) {
        later([done] { done(Result<bool>::error(CustomLocalizationsDelegate::stringsBase->forbidden())); });
        return;
    }
    pay(&BillingApi::registerNewPaymentMethod, request.newCreditCardToJson(), std::move(done));
}

void BillingRepositoryImpl::cleanCache()
{
    ++generation_;
    invoices_ = Paged<InvoiceModel>();
    payments_ = Paged<PaymentMadeModel>();
    methods_.clear();
    balanceDue_ = 0.0;
    balanceKnown_ = false;
    pending_.clear();
}
