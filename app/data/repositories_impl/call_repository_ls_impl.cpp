/*
 * Serves calls, voicemails, extensions, numbers and audio from the remote clients when online,
 * falls back to the local database or a neutral answer otherwise, and keeps several results in
 * memory. A paged list goes from a start check through a connectivity refresh to a page load,
 * whose rows are merged into the held list, answered, and stored afterwards. Callbacks test a weak
 * pointer to alive_, so an answer that outlives the repository is dropped. Generation counters
 * discard paged rows and extensions that were requested before a reset. cleanCache() resets the
 * memory side and leaves the database untouched.
 */
#include "data/repositories_impl/call_repository_ls_impl.h"

#include "access/access_manager.h"
#include "access/registry_access.h"
#include "data/api/call_api.h"
#include "data/api/voice_mail_api.h"
#include "data/dao/call_dao.h"
#include "data/dao/user_dao.h"
#include "data/network/network_status_handler.h"
#include "utils/logger.h"

#include <QFileInfo>
#include <QTimer>

namespace {

// Gives cached rows the optional-element form that the shared page handlers take, so one handler
// serves both the service and the database. Order and count are kept, and each entry has a value:
// three rows become three filled optionals, and an empty list stays empty.
template <class T>
QList<std::optional<T>> entries(const QList<T>& rows)
{
    QList<std::optional<T>> out;
    out.reserve(rows.size());
    for (const T& row : rows) out.append(row);
    return out;
}

} // namespace

// An empty access lookup is replaced by the registry lookup, so access_ can be called without a
// check. The clients, the DAOs and the network handler are dereferenced without a null test in the
// methods below, so they must be set here.
CallRepositoryLSImpl::CallRepositoryLSImpl(std::shared_ptr<CallApi> callApi, std::shared_ptr<Logger> logger,
                                           std::shared_ptr<UserDao> userDao, std::shared_ptr<CallDao> callDao,
                                           std::shared_ptr<VoiceMailApi> voiceMailApi,
                                           std::shared_ptr<NetworkStatusHandler> network, AccessLookup access)
    : callApi_(std::move(callApi)),
      logger_(std::move(logger)),
      userDao_(std::move(userDao)),
      callDao_(std::move(callDao)),
      voiceMailApi_(std::move(voiceMailApi)),
      network_(std::move(network)),
      access_(access ? std::move(access) : AccessLookup(&registryAccessManager))
{
}

// --- Helpers

bool CallRepositoryLSImpl::hasCallAccess() const
{
    // The manager is looked up on each call and not stored, so a change of roles counts from the
    // next check on. If the lookup yields no manager, access is denied; the two checks below
    // follow the same rule.
    const auto access = access_();
    return access && access->hasCallAccess();
}

bool CallRepositoryLSImpl::hasVoicemailAccess() const
{
    const auto access = access_();
    return access && access->hasVoicemailAccess();
}

bool CallRepositoryLSImpl::hasCallBlockAccess() const
{
    const auto access = access_();
    return access && access->hasCallBlockAccess();
}

bool CallRepositoryLSImpl::online() const
{
    // Any status other than none counts as online. This reads the last known status without
    // refreshing it, which is why several loaders go through initConnectivity() first.
    return network_->currentStatus() != NetworkStatus::none;
}

std::optional<QString> CallRepositoryLSImpl::currentDomain() const
{
    std::optional<QString> domain = userDao_->getCurrentDomain();
    // An empty domain is turned into "no domain", so callers need only one test before they
    // dereference the value for a request.
    if (domain && domain->isEmpty()) return std::nullopt;
    return domain;
}

// Runs f on a later turn of the event loop, so a caller gets its answer after the method that it
// called has returned, even when the value was already at hand. The timer has no receiver object
// that would cancel it; the weak pointer does that job, and f is skipped once alive_ is gone. This
// is what lets f capture `this`.
void CallRepositoryLSImpl::later(std::function<void()> f) const
{
    QTimer::singleShot(0, [alive = std::weak_ptr<char>(alive_), f = std::move(f)] {
        if (alive.lock()) f();
    });
}

// Used by the catch blocks of methods that have not answered yet. The failed result is built at
// once from the error and only its delivery is postponed, so the error need not outlive the catch
// block.
template <class T>
void CallRepositoryLSImpl::failLater(const Answer<T>& answer, const AppError& error) const
{
    const Result<T> result = failure<T>(error);
    later([answer, result] { answer(result); });
}

// Builds the error callback handed to the API and DAO calls. Unlike failLater() it answers
// directly when the error arrives. The alive check has to come first, because failure() is reached
// through the captured `this`.
template <class T>
std::function<void(const AppError&)> CallRepositoryLSImpl::failWith(const Answer<T>& answer) const
{
    return [this, alive = std::weak_ptr<char>(alive_), answer](const AppError& error) {
        if (alive.lock()) answer(failure<T>(error));
    };
}

// --- Paged lists

void CallRepositoryLSImpl::getCalls(const QString& text, Answer<CallList> answer, bool isPaginate, bool refresh)
{
    if (!calls_.startRequest(text, isPaginate, refresh)) {
        // The text is recorded even though no page is requested, so lastText names the latest
        // query in this case too. The postponed answer reads calls_.items when it runs, so it also
        // shows rows that were added in between.
        calls_.lastText = text;
        later([this, answer] { answer(Result<CallList>::success(calls_.items)); });
        return;
    }
    std::weak_ptr<char> alive = alive_;
    // The connectivity notice may come after the repository is gone, so the weak pointer is tested
    // before loadCallPage() touches any member.
    network_->initConnectivity([this, alive, text, answer] {
        if (alive.lock()) loadCallPage(text, answer);
    });
}

void CallRepositoryLSImpl::loadCallPage(const QString& text, Answer<CallList> answer)
{
    try {
        // Without the role there is nothing to show: the cache holds the
        // calls of whoever was signed in with it.
        if (!hasCallAccess()) {
            // The access check sits here and not in getCalls(), so it uses the roles as they are
            // once the status is known. The held rows are dropped too, or calls loaded under an
            // earlier role would still be answered.
            calls_.restart();
            calls_.lastText = text;
            answer(Result<CallList>::success(calls_.items));
            return;
        }
        const std::optional<QString> domain = currentDomain();
        // Page and generation are fixed before the request goes out. The handler must not read
        // them again on arrival, since another request or a reset may have moved them by then.
        const int page = calls_.page;
        const quint64 generation = calls_.generation;
        std::weak_ptr<char> alive = alive_;
        const auto received = [this, alive, page, generation, text, answer](const CallList& rows, bool fromApi) {
            if (!alive.lock()) return;
            // Rows count only if no reset came in between. If the request left under generation 4
            // and the list now stands at 5, the rows are neither merged nor stored, but the caller
            // still gets an answer: the list as it is held now.
            if (generation == calls_.generation) {
                // Rows are identified by xmlCdrUuid when they are merged into the held list. The
                // page number is the one the request was made for, not the current one.
                calls_.addPage(page, rows, kPageSize, [](const Call& c) { return c.xmlCdrUuid; });
                calls_.lastText = text;
                // Only unfiltered rows from the service are written back. Rows that came from the
                // database need no second write, and the result of a search is not stored as the
                // call history.
                if (fromApi && text.isEmpty()) {
                    const CallList snapshot = calls_.items;
                    // The write waits for a later event loop turn, so the answer below goes out
                    // first and is not held up by the database. The snapshot keeps the rows as
                    // they are now, even if the list is reset before the write runs. A failed
                    // write is logged and does not change the answer.
                    later([this, snapshot] {
                        try {
                            callDao_->insertCalls(snapshot);
                        } catch (...) {
                            logException(AppError::current());
                        }
                    });
                }
            }
            answer(Result<CallList>::success(calls_.items));
        };
        // Both a network and a domain are needed to ask the service. Without either one the same
        // page, size and text are looked up in the database, so paging and searching also work
        // offline.
        if (online() && domain) {
            callApi_->getCalls(
                *domain, page, kPageSize, text, [received](const CallList& rows) { received(rows, true); },
                failWith(answer));
        } else {
            callDao_->getCalls(
                page, kPageSize, text, [received](const CallDao::CallPage& rows) { received(entries(rows), false); },
                failWith(answer));
        }
    } catch (...) {
        answer(failure<CallList>(AppError::current()));
    }
}

// Follows the steps of getCalls(): answer from the held list when no request is needed, otherwise
// refresh the status and load a page. Here an exception thrown while starting the request is
// turned into a postponed failure.
void CallRepositoryLSImpl::getVoiceMails(const QString& text, Answer<VoiceMailList> answer, bool isPaginate,
                                         bool refresh)
{
    try {
        if (!voiceMails_.startRequest(text, isPaginate, refresh)) {
            voiceMails_.lastText = text;
            later([this, answer] { answer(Result<VoiceMailList>::success(voiceMails_.items)); });
            return;
        }
        // As for the calls: the status is asked for first. Read as it stands
        // it is "none" until the first connectivity notice, so the first
        // load of a fresh sign-in would page the (empty) cache.
        std::weak_ptr<char> alive = alive_;
        network_->initConnectivity([this, alive, text, answer] {
            if (alive.lock()) loadVoiceMailPage(text, answer);
        });
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

void CallRepositoryLSImpl::loadVoiceMailPage(const QString& text, Answer<VoiceMailList> answer)
{
    try {
        if (!hasVoicemailAccess()) {
            // As with the calls, losing the role empties the held voicemails and gives an empty
            // page as a success, not as an error.
            voiceMails_.restart();
            voiceMails_.lastText = text;
            answer(Result<VoiceMailList>::success(voiceMails_.items));
            return;
        }
        const std::optional<QString> domain = currentDomain();
        const int page = voiceMails_.page;
        const quint64 generation = voiceMails_.generation;
        std::weak_ptr<char> alive = alive_;
        const auto received = [this, alive, page, generation, text, answer](const VoiceMailList& rows, bool fromApi) {
            if (!alive.lock()) return;
            // The same guard as in loadCallPage(): rows requested under an older generation are
            // ignored, and the caller is answered with the voicemails held at that moment.
            if (generation == voiceMails_.generation) {
                voiceMails_.addPage(page, rows, kPageSize, [](const VoiceMailModel& v) { return v.voicemailMessageUuid; });
                voiceMails_.lastText = text;
                if (fromApi && text.isEmpty()) {
                    // The whole held list is stored, not just the page that arrived, and again
                    // only after the answer has gone out.
                    const VoiceMailList snapshot = voiceMails_.items;
                    later([this, snapshot] {
                        try {
                            callDao_->insertVoiceMails(snapshot);
                        } catch (...) {
                            logException(AppError::current());
                        }
                    });
                }
            }
            answer(Result<VoiceMailList>::success(voiceMails_.items));
        };
        if (online() && domain) {
            voiceMailApi_->getVoiceMails(
                *domain, page, kPageSize, text, [received](const VoiceMailList& rows) { received(rows, true); },
                failWith(answer));
        } else {
            // This DAO call returns its rows directly instead of through a callback, so the
            // offline answer is given before loadVoiceMailPage() returns.
            received(entries(callDao_->getVoiceMails(page, kPageSize, text)), false);
        }
    } catch (...) {
        answer(failure<VoiceMailList>(AppError::current()));
    }
}

// --- Extensions

void CallRepositoryLSImpl::getExtensions(std::function<void(const QList<Extension>&)> done)
{
    // An empty list means "not loaded yet", so a domain without extensions is asked for again on
    // each call. A filled list is kept until cleanCache() clears it.
    if (!extensions_.isEmpty()) {
        later([this, done] { done(extensions_); });
        return;
    }
    // The status is refreshed first: right after a sign-in nothing has asked
    // for it yet, and the empty offline copy would stand for the extensions
    // (no own extension, so no extension in the profile card and the SIP
    // display name).
    std::weak_ptr<char> alive = alive_;
    network_->initConnectivity([this, alive, done] {
        if (alive.lock()) loadExtensions(done);
    });
}

void CallRepositoryLSImpl::loadExtensions(std::function<void(const QList<Extension>&)> done)
{
    // Reads extensions_ when it runs and not when it is created, so a postponed answer shows what
    // is held by then. It goes through later(), which makes the captured `this` usable.
    const auto held = [this, done] { done(extensions_); };
    try {
        // Checked a second time because another caller's request may have filled the list while
        // this one waited for the connectivity notice.
        if (!extensions_.isEmpty()) {
            later(held);
            return;
        }
        if (!online()) {
            // The offline copy becomes the held list. If it is not empty, later calls are answered
            // from it even once the network is back, until cleanCache() runs.
            extensions_ = callDao_->getExtensions();
            later(held);
            return;
        }
        const std::optional<QString> domain = currentDomain();
        // The callback has no way to carry an error, so without a domain or the role the caller
        // simply gets the held list, which is empty at this point.
        if (!domain || !hasCallAccess()) {
            later(held);
            return;
        }
        // One request per domain at a time: a caller that asks while it is
        // out gets its answer too.
        if (extensionsRequest_ && extensionsRequest_->generation == extensionsGeneration_) {
            extensionsRequest_->waiting.push_back(done);
            return;
        }
        auto request = std::make_shared<ExtensionsRequest>();
        request->generation = extensionsGeneration_;
        request->waiting.push_back(done);
        // Recorded before the client is called, so callers that arrive meanwhile can join it, and
        // an answer that comes during the call finds the request it has to clear.
        extensionsRequest_ = request;
        std::weak_ptr<char> alive = alive_;
        // Answers each waiting caller with whatever is held, after a success as well as after a
        // failure. It uses `this` without a check, so both handlers below test alive before they
        // call it.
        const auto answerAll = [this, request] {
            // A newer request may have taken this place after a reset, and it must not be cleared
            // by the older one. Clearing happens before the callbacks run, so a callback that asks
            // again does not join a request that is already being answered.
            if (extensionsRequest_ == request) extensionsRequest_.reset();
            const auto waiting = std::move(request->waiting);
            request->waiting.clear();
            for (const auto& callback : waiting) callback(extensions_);
        };
        callApi_->getExtensionsByDomain(
            *domain,
            [this, alive, request, answerAll](const QList<Extension>& list) {
                if (!alive.lock()) return;
                // After a cleanCache() the list belongs to the earlier state and is neither held
                // nor stored. The callers that waited for it are still answered, or they would
                // wait forever.
                if (request->generation == extensionsGeneration_) {
                    extensions_ = list;
                    later([this, list] {
                        try {
                            callDao_->insertExtensions(list);
                        } catch (...) {
                            logException(AppError::current());
                        }
                    });
                }
                answerAll();
            },
            [this, alive, answerAll](const AppError& error) {
                // The error goes to the log only; the waiting callers get the held list, which may
                // be empty. As nothing was filled in, the next call can try again.
                if (!alive.lock()) return;
                logException(error);
                answerAll();
            });
    } catch (...) {
        logException(AppError::current());
        later(held);
    }
}

// Finds the user's own extension by comparing the loaded list with the extension in the stored SIP
// configuration, then saves the match. With SIP extension 101 and two entries for 101, the later
// entry is saved and answered. Without a configuration or a match the answer is empty and nothing
// is saved.
void CallRepositoryLSImpl::myExtension(std::function<void(const std::optional<Extension>&)> done)
{
    getExtensions([this, done](const QList<Extension>& extensions) {
        std::optional<Extension> own;
        try {
            if (const std::optional<SipConfigModel> sip = userDao_->getSipConfig()) {
                for (const Extension& e : extensions)
                    if (e.extension == sip->extension) own = e;  // the last one that matches
            }
            // If saving throws, the error is logged and `own` keeps its value, so the caller still
            // gets the extension that was found.
            if (own) callDao_->saveMyExtension(*own);
        } catch (...) {
            logException(AppError::current());
        }
        done(own);
    });
}

// --- Numbers

void CallRepositoryLSImpl::getVoiceDestinations(Answer<QList<Destination>> answer)
{
    const QString type = QString::fromLatin1(CallDao::kBusinessVoiceType);
    // A default voice number is set from the first number when none is stored.
    const auto finish = [this, answer](const QList<Destination>& list) {
        try {
            // An empty list sets nothing, and a number that is already stored is not replaced, so
            // the user's choice survives a reload. This runs for lists from the service and from
            // the database alike. An exception here turns the whole answer into a failure,
            // although the list itself was loaded.
            if (!list.isEmpty() && !callDao_->getVoiceDestinationSettings())
                callDao_->saveVoiceDestinationSettings(list.first());
            answer(Result<QList<Destination>>::success(list));
        } catch (...) {
            answer(failure<QList<Destination>>(AppError::current()));
        }
    };
    try {
        if (!online()) {
            const QList<Destination> cached = callDao_->getDestination(type, false);
            later([finish, cached] { finish(cached); });
            return;
        }
        const std::optional<QString> domain = currentDomain();
        if (!domain) {
            // Having no domain is answered as a successful empty list, which leaves the default
            // voice number as it is.
            later([finish] { finish({}); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        callApi_->getDestinations(
            *domain, type,
            [this, alive, type, finish, answer](const QList<Destination>& list) {
                if (!alive.lock()) return;
                try {
                    // The numbers are stored before finish() runs. Unlike with calls and
                    // extensions, a failed write is reported to the caller here, and no default
                    // number is chosen.
                    callDao_->insertDestinations(list, type);
                } catch (...) {
                    answer(failure<QList<Destination>>(AppError::current()));
                    return;
                }
                finish(list);
            },
            failWith(answer));
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

void CallRepositoryLSImpl::getFavoriteDestination(Answer<std::optional<Destination>> answer)
{
    using Favorite = std::optional<Destination>;
    try {
        // Once known, the favorite is answered from memory until cleanCache() resets it or
        // updateFavoriteDestinationAfterUpdateOnServer() replaces it.
        if (favorite_) {
            later([this, answer] { answer(Result<Favorite>::success(favorite_)); });
            return;
        }
        const QString type = QString::fromLatin1(CallDao::kFavoriteTextingType);
        const std::optional<QString> domain = currentDomain();
        if (!online() || !domain) {
            const QList<Destination> cached = callDao_->getDestination(type, true);
            // Without a network or a domain the first stored favorite is taken and held. If none
            // is stored, favorite_ stays empty and the next call looks again.
            if (!cached.isEmpty()) favorite_ = cached.first();
            later([this, answer] { answer(Result<Favorite>::success(favorite_)); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        callApi_->getFavoriteDestination(
            *domain,
            [this, alive, type, answer](const Favorite& found) {
                if (!alive.lock()) return;
                try {
                    // The database comes first and memory second: if the write throws, favorite_
                    // stays unset and the caller gets the failure. An answer without a favorite
                    // stores nothing, so the next call asks the service again.
                    if (found) callDao_->insertFavoriteDestination(*found, type);
                } catch (...) {
                    answer(failure<Favorite>(AppError::current()));
                    return;
                }
                if (found) favorite_ = found;
                answer(Result<Favorite>::success(found));
            },
            failWith(answer));
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

bool CallRepositoryLSImpl::updateFavoriteDestinationAfterUpdateOnServer(const Destination& destination)
{
    // Memory is updated before the write, so the new favorite is in use at once. A result of false
    // means only that storing it failed; getFavoriteDestination() still answers with the new
    // value.
    favorite_ = destination;
    try {
        callDao_->insertFavoriteDestination(destination, QString::fromLatin1(CallDao::kFavoriteTextingType));
        return true;
    } catch (...) {
        logException(AppError::current());
        return false;
    }
}

void CallRepositoryLSImpl::getMessagesDestinationFromApi(Answer<QList<Destination>> answer)
{
    std::weak_ptr<char> alive = alive_;
    network_->initConnectivity([this, alive, answer] {
        if (!alive.lock()) return;
        try {
            // Offline, the user is not even looked up, so a missing network and a missing user end
            // in the same way: a successful empty list. The request goes by user id and needs no
            // domain, and its result is neither held nor stored.
            const std::optional<User> user = online() ? userDao_->getUser() : std::nullopt;
            if (!user) {
                answer(Result<QList<Destination>>::success({}));
                return;
            }
            callApi_->getDestinationsByUserId(
                user->id,
                [alive, answer](const QList<Destination>& list) {
                    if (alive.lock()) answer(Result<QList<Destination>>::success(list));
                },
                failWith(answer));
        } catch (...) {
            answer(failure<QList<Destination>>(AppError::current()));
        }
    });
}

// Answers from the database at once, without a callback. An empty optional in a success means that
// no voice number is set, while an exception is logged and returned as an error.
Result<std::optional<Destination>> CallRepositoryLSImpl::getDestinationSettings()
{
    try {
        return Result<std::optional<Destination>>::success(callDao_->getVoiceDestinationSettings());
    } catch (...) {
        const AppError error = AppError::current();
        logException(error);
        return Result<std::optional<Destination>>::error(error);
    }
}

Result<bool> CallRepositoryLSImpl::saveDestinationSettings(const Destination& destination)
{
    try {
        return Result<bool>::success(callDao_->saveVoiceDestinationSettings(destination));
    } catch (...) {
        const AppError error = AppError::current();
        logException(error);
        return Result<bool>::error(error);
    }
}

void CallRepositoryLSImpl::saveCallForwarding(const Destination& destination, Answer<bool> answer)
{
    try {
        // False here means that nothing was sent, and the service can answer false as well. An
        // error is reported only when the client fails or something throws.
        if (!hasCallAccess() || !online()) {
            later([answer] { answer(Result<bool>::success(false)); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        callApi_->updateDestination(
            destination,
            [alive, answer](bool done) {
                if (alive.lock()) answer(Result<bool>::success(done));
            },
            failWith(answer));
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

// --- Blocking and reports

void CallRepositoryLSImpl::blockNumber(const QString& number, const QString& description, Answer<bool> answer)
{
    try {
        // Blocking needs both the call role and the block role; without either the answer is false
        // and no request is made. The network status is not consulted here, so the client's own
        // outcome decides when there is no connection.
        if (!hasCallAccess() || !hasCallBlockAccess()) {
            later([answer] { answer(Result<bool>::success(false)); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        callApi_->blockNumber(
            number, description,
            [alive, answer](bool done) {
                if (alive.lock()) answer(Result<bool>::success(done));
            },
            failWith(answer));
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

void CallRepositoryLSImpl::unblockNumber(const QString& callBlockUuid, Answer<bool> answer)
{
    try {
        // Needs the same two roles as blockNumber(), and also a network according to the last
        // known status.
        if (!hasCallBlockAccess() || !hasCallAccess() || !online()) {
            later([answer] { answer(Result<bool>::success(false)); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        callApi_->unblockNumber(
            callBlockUuid,
            [alive, answer](bool done) {
                if (alive.lock()) answer(Result<bool>::success(done));
            },
            failWith(answer));
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

void CallRepositoryLSImpl::getReportCallExtension(const QDateTime& from, const QDateTime& to,
                                                  Answer<QList<CallReportExtensionModel>> answer)
{
    using Rows = QList<CallReportExtensionModel>;
    try {
        // Uses the status as it stands, without a refresh. Offline the report is a successful
        // empty list, so a caller cannot tell it from a period without calls.
        if (!online()) {
            later([answer] { answer(Result<Rows>::success({})); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        callApi_->getReportCallExtension(
            from, to,
            [alive, answer](const Rows& rows) {
                if (alive.lock()) answer(Result<Rows>::success(rows));
            },
            failWith(answer));
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

void CallRepositoryLSImpl::getReportTotal(const QDateTime& from, const QDateTime& to, Answer<ReportTotalModel> answer)
{
    std::weak_ptr<char> alive = alive_;
    // The status is refreshed first, unlike in the report by extension, so an early request is not
    // taken for an offline one. Offline the answer is a zero total, delivered as a success.
    network_->initConnectivity([this, alive, from, to, answer] {
        if (!alive.lock()) return;
        try {
            if (!online()) {
                answer(Result<ReportTotalModel>::success(ReportTotalModel::zero()));
                return;
            }
            callApi_->getReportTotal(
                from, to,
                [alive, answer](const ReportTotalModel& totals) {
                    if (alive.lock()) answer(Result<ReportTotalModel>::success(totals));
                },
                failWith(answer));
        } catch (...) {
            answer(failure<ReportTotalModel>(AppError::current()));
        }
    });
}

// --- Cellular calls and the user's mobile number

void CallRepositoryLSImpl::disaCall(const QString& number, Answer<bool> answer)
{
    try {
        const std::optional<SimPhoneNumber> sim = callDao_->getSimPhoneNumber();
        const std::optional<Destination> business = callDao_->getVoiceDestinationSettings();
        // The service needs three numbers: the user's own mobile number, the number to call and
        // the business voice number. If one is missing or empty, the answer is the error "no_data"
        // and nothing is sent. The stored two come from saveSimPhoneNumber() or
        // verifyPhoneNumber() and from the voice destination settings.
        if (!sim || sim->phoneNumber.isEmpty() || !business || business->destinationNumber.isEmpty() ||
            number.isEmpty()) {
            later([answer] { answer(Result<bool>::error(QStringLiteral("no_data"))); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        callApi_->disaCall(
            sim->phoneNumber, number, business->destinationNumber,
            [alive, answer](bool done) {
                if (alive.lock()) answer(Result<bool>::success(done));
            },
            failWith(answer));
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

void CallRepositoryLSImpl::getQuorvixCallerNumber(Answer<std::optional<QString>> answer, bool fromCache)
{
    using Number = std::optional<QString>;
    try {
        Number stored;
        if (fromCache) {
            stored = callDao_->getQuorvixCallerNumber();
            // A stored number that is not empty ends the search. Without the call role the stored
            // value is answered as it is, even if absent, because no request may follow. With the
            // role and nothing usable stored, the code goes on to the service.
            if ((stored && !stored->isEmpty()) || !hasCallAccess()) {
                later([answer, stored] { answer(Result<Number>::success(stored)); });
                return;
            }
        } else if (!hasCallAccess()) {
            later([answer] { answer(Result<Number>::success(std::nullopt)); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        callApi_->getQuorvixCallerNumber(
            [this, alive, answer](const Number& fetched) {
                if (!alive.lock()) return;
                // Only a number that is not empty is stored, so an empty answer does not replace
                // an earlier one. If the DAO reports that it could not save, this is logged and
                // the fetched number is still answered.
                if (fetched && !fetched->isEmpty() && !callDao_->saveQuorvixCallerNumber(*fetched))
                    logException(QStringLiteral("[CallRepository] the access number could not be stored"));
                answer(Result<Number>::success(fetched));
            },
            failWith(answer));
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

Result<std::optional<SimPhoneNumber>> CallRepositoryLSImpl::getSimPhoneNumber()
{
    using Sim = std::optional<SimPhoneNumber>;
    try {
        // Without the call role the number is reported as absent, even if one is stored.
        if (!hasCallAccess()) return Result<Sim>::success(std::nullopt);
        return Result<Sim>::success(callDao_->getSimPhoneNumber());
    } catch (...) {
        return failure<Sim>(AppError::current());
    }
}

Result<bool> CallRepositoryLSImpl::saveSimPhoneNumber(const SimPhoneNumber& number)
{
    try {
        return Result<bool>::success(callDao_->saveSimPhoneNumber(number));
    } catch (...) {
        const AppError error = AppError::current();
        logException(error);
        return Result<bool>::error(error);
    }
}

void CallRepositoryLSImpl::sendNumberVerification(const QString& number, Answer<NumberVerification> answer)
{
    try {
        if (!hasCallAccess() || !online()) {
            // Without the role or a network the answer is a default-built verification given as a
            // success, so callers have to look at its content and not just at the success.
            later([answer] { answer(Result<NumberVerification>::success({})); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        callApi_->sendNumberVerification(
            number,
            [alive, answer](const NumberVerification& verification) {
                if (alive.lock()) answer(Result<NumberVerification>::success(verification));
            },
            failWith(answer));
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

void CallRepositoryLSImpl::verifyPhoneNumber(const QString& number, const QString& code, Answer<bool> answer)
{
    try {
        if (!hasCallAccess() || !online()) {
            later([answer] { answer(Result<bool>::success(false)); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        callApi_->verifyPhoneNumber(
            number, code,
            [this, alive, number, answer](bool accepted) {
                if (!alive.lock()) return;
                // The answer is true only if the service accepted the code and the number was
                // stored. An accepted code followed by a failed write is answered with false,
                // since disaCall() and getSimPhoneNumber() would not find the number.
                bool stored = false;
                if (accepted) {
                    try {
                        stored = callDao_->saveSimPhoneNumber(SimPhoneNumber{number, true});
                    } catch (...) {
                        logException(AppError::current());
                    }
                }
                answer(Result<bool>::success(stored));
            },
            failWith(answer));
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

// --- Recordings and voicemail audio

void CallRepositoryLSImpl::playerAudio(const QString& id, const Download& download, Answer<QString> answer)
{
    try {
        // A recorded file that was removed since is fetched again.
        const std::optional<QString> known = callDao_->getFileUri(id);
        // The recorded path is used only if it still names a regular file. Call recordings and
        // voicemails share this lookup, each under its own id, so a replay needs no network.
        if (known && QFileInfo(*known).isFile()) {
            const QString path = *known;
            later([answer, path] { answer(Result<QString>::success(path)); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        download(
            [this, alive, id, answer](const QString& path) {
                if (!alive.lock()) return;
                try {
                    // If recording the path fails, the file is still on disk and its path is
                    // answered. The cost is that the next playback downloads it again.
                    callDao_->saveFileUri(id, path);
                } catch (...) {
                    logException(AppError::current());  // downloaded all the same
                }
                answer(Result<QString>::success(path));
            },
            failWith(answer));
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

void CallRepositoryLSImpl::getAudioCall(const QString& callId, const DocumentModel& document, Answer<QString> answer)
{
    // The lambda holds its own reference to the client and its own copies of the id and the
    // document, so it does not depend on `this`. playerAudio() calls it only when no local file is
    // found.
    auto api = callApi_;
    playerAudio(
        callId,
        [api, callId, document](std::function<void(QString)> done, std::function<void(const AppError&)> failed) {
            api->getCallAudio(callId, document, std::move(done), std::move(failed));
        },
        std::move(answer));
}

void CallRepositoryLSImpl::getVoiceMailAudio(const QString& messageId, const DocumentModel& document,
                                             Answer<QString> answer)
{
    auto api = voiceMailApi_;
    playerAudio(
        messageId,
        [api, messageId, document](std::function<void(QString)> done, std::function<void(const AppError&)> failed) {
            api->getVoiceMailAudio(messageId, document, std::move(done), std::move(failed));
        },
        std::move(answer));
}

// Saves into a folder given by the caller, so the recorded path is neither looked up nor updated:
// each call downloads again, and playback through getAudioCall() is not affected.
void CallRepositoryLSImpl::getDownloadCall(const QString& callId, const DocumentModel& document, const QString& folder,
                                           Answer<QString> answer)
{
    try {
        std::weak_ptr<char> alive = alive_;
        callApi_->getCallAudio(
            callId, document,
            [alive, answer](const QString& path) {
                if (alive.lock()) answer(Result<QString>::success(path));
            },
            failWith(answer), folder);
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

// The voicemail counterpart of getDownloadCall(), which likewise bypasses the recorded paths.
void CallRepositoryLSImpl::getDownloadVoiceMailAudio(const QString& messageId, const DocumentModel& document,
                                                     const QString& folder, Answer<QString> answer)
{
    try {
        std::weak_ptr<char> alive = alive_;
        voiceMailApi_->getVoiceMailAudio(
            messageId, document,
            [alive, answer](const QString& path) {
                if (alive.lock()) answer(Result<QString>::success(path));
            },
            failWith(answer), folder);
    } catch (...) {
        failLater(answer, AppError::current());
    }
}

// --- Outgoing calls and reset

void CallRepositoryLSImpl::notifyInitCall(const QString& number)
{
    // Nothing is sent without the call role or once initCall_ is closed; in both cases the number
    // is dropped silently.
    if (hasCallAccess() && !initCall_.isClosed()) initCall_.add(number);
}

// Resets what is held in memory; rows in the database stay and can still be read offline. Raising
// the counter does not stop an extensions request that is under way, but keeps its list from being
// held or stored and keeps new callers from joining it.
void CallRepositoryLSImpl::cleanCache()
{
    calls_.restart();
    calls_.lastText.clear();
    voiceMails_.restart();
    voiceMails_.lastText.clear();
    extensions_.clear();
    ++extensionsGeneration_;
    favorite_.reset();
}
