#include "sip/desktop/desktop_parking_slots.h"

#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "sip/sip_ua_helper.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

void trace(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[Parking] ") + line;
}

QList<ParkSlot> freeSlots()
{
    QList<ParkSlot> list;
    int position = 0;
    for (const QString& code : DesktopParkingSlots::codes()) {
        ParkSlot s;
        s.position = ++position;
        s.code = code;
        list << s;
    }
    return list;
}

std::shared_ptr<CallRepository> registryCallRepository()
{
    Injector* injector = Injector::instance();
    if (!injector) return nullptr;
    try {
        return injector->getOptionalDependency<CallRepository>();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

DesktopParkingSlots& DesktopParkingSlots::instance()
{
    static DesktopParkingSlots parking;
    return parking;
}

DesktopParkingSlots::DesktopParkingSlots() : DesktopParkingSlots(nullptr, nullptr) {}

DesktopParkingSlots::DesktopParkingSlots(CallRepositoryLookup callRepository, Clock clock)
    : callRepository_(callRepository ? std::move(callRepository) : CallRepositoryLookup(&registryCallRepository)),
      clock_(std::move(clock)), slots_(freeSlots())
{
}

const QStringList& DesktopParkingSlots::codes()
{
    return SipUAHelper::parkSlotCodes();
}

QDateTime DesktopParkingSlots::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

void DesktopParkingSlots::ensureSubscribed(SipUAHelper& helper, const QString& domain)
{
    const std::optional<QDateTime> startedAt = helper.uaStartedAt();
    // Subscriptions live as long as the user agent they were made on.
    if (startedAt && subscribedAt_ == startedAt) return;
    subscribedAt_ = startedAt;
    helper.setParkingNotifyHook(
        [this](const QString& subscriptionTarget, const QString& body) { handleNotify(subscriptionTarget, body); });
    helper.subscribeParkSlots(domain);
}

void DesktopParkingSlots::markParked(const QString& code, const QString& callerLabel)
{
    const QDateTime at = now();
    update(code, [&](const ParkSlot& s) { return s.copyWith(true, callerLabel, at, true); });
}

void DesktopParkingSlots::retrieve(const QString& code)
{
    trace(QStringLiteral("retrieve ") + code);
    for (const ParkSlot& s : slots_.value()) {
        if (s.code == code) retrieved_.insert(code, Retrieved{s.caller, s.position});
    }
    // Shown free at once, before the PBX says so.
    update(code, [](const ParkSlot& s) { return s.copyWith(false); });
    if (const auto calls = callRepository_()) calls->notifyInitCall(code);
}

std::optional<DesktopParkingSlots::Retrieved> DesktopParkingSlots::retrievedFor(const QString& code) const
{
    const auto it = retrieved_.constFind(code);
    if (it == retrieved_.constEnd()) return std::nullopt;
    return *it;
}

void DesktopParkingSlots::clearRetrieved(const QString& code)
{
    retrieved_.remove(code);
}

void DesktopParkingSlots::handleNotify(const QString& subscriptionTarget, const QString& body)
{
    // The slot is the one our subscription names: a NOTIFY reaches us only
    // inside the dialog of one of our subscriptions, and what its body says
    // about park addresses never picks the slot.
    static const QRegularExpression park(QStringLiteral(R"(park\+(\*?\d+))"));
    const QRegularExpressionMatch m = park.match(subscriptionTarget);
    if (!m.hasMatch()) return;
    QString code = m.captured(1);
    if (!code.startsWith(QLatin1Char('*'))) code.prepend(QLatin1Char('*'));
    if (!codes().contains(code)) return;

    const bool busy = bodyShowsBusy(body);
    const std::optional<QString> caller = busy ? callerFrom(body) : std::nullopt;
    trace(code + QStringLiteral(" busy=") + (busy ? QStringLiteral("true") : QStringLiteral("false")) +
          QStringLiteral(" caller=") + caller.value_or(QStringLiteral("null")));
    const QDateTime at = now();
    update(code, [&](const ParkSlot& s) {
        // A busy slot keeps the label, time and mark it had when the PBX
        // names no one.
        return s.copyWith(busy, caller ? caller : s.caller, s.parkedAt ? s.parkedAt : at, s.parkedByMe);
    });
}

bool DesktopParkingSlots::bodyShowsBusy(const QString& body)
{
    static const QRegularExpression inProgress(QStringLiteral(R"(<state[^>]*>\s*(confirmed|early|trying)\s*</state>)"));
    return inProgress.match(body).hasMatch();
}

std::optional<QString> DesktopParkingSlots::callerFrom(const QString& body)
{
    static const QRegularExpression identity(QStringLiteral(R"re(<identity\s*(?:display="([^"]*)")?[^>]*>\s*sip:([^@<]*))re"));
    for (const char* name : {"remote", "local"}) {
        const QString open = QStringLiteral("<%1>").arg(QLatin1String(name));
        const QString close = QStringLiteral("</%1>").arg(QLatin1String(name));
        const qsizetype start = body.indexOf(open);
        if (start < 0) continue;
        const qsizetype contentStart = start + open.size();
        const qsizetype end = body.indexOf(close, contentStart);
        if (end < 0) continue;
        const QRegularExpressionMatch m = identity.match(body.mid(contentStart, end - contentStart));
        if (!m.hasMatch()) continue;
        const QString user = m.captured(2);
        // The slot's own address names nobody.
        if (user.startsWith(QLatin1String("park+"))) continue;
        const QString display = m.captured(1);
        return display.isEmpty() ? user : display + QStringLiteral(" (") + user + QLatin1Char(')');
    }
    return std::nullopt;
}

void DesktopParkingSlots::update(const QString& code, const std::function<ParkSlot(const ParkSlot&)>& change)
{
    QList<ParkSlot> next = slots_.value();
    for (ParkSlot& s : next) {
        if (s.code == code) {
            s = change(s);
            slots_.add(next);
            return;
        }
    }
}
