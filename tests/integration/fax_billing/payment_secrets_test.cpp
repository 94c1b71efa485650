#include "fax_billing_fixture.h"

#include "data/global_status/global_status.h"
#include "domain/exceptions/server_exception.h"
#include "platform/core/file_crash_reporter.h"
#include "platform/core/platform_services.h"
#include "utils/logger_impl.h"

#include <QDirIterator>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Everything the client writes to the console.
QMutex consoleMutex;
QStringList console;

void captureConsole(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&consoleMutex);
    console << message;
}

// The transport's and the repository's log, and the error reports as they
// reach the crash-report file.
class TeeLogger : public Logger {
public:
    explicit TeeLogger(std::shared_ptr<CapturingLogger> capture) : capture_(std::move(capture)) {}
    void log(const QString& message) override
    {
        capture_->log(message);
        real_.log(message);
    }
    void error(const QString& report) override
    {
        capture_->error(report);
        real_.error(report);
    }

private:
    std::shared_ptr<CapturingLogger> capture_;
    LoggerImpl real_;
};

class PaymentSecretsTest : public FaxBillingFixture {
protected:
    void SetUp() override
    {
        FaxBillingFixture::SetUp();
        if (HasFatalFailure()) return;
        reporter = std::make_shared<FileCrashReporter>(reportsDir.filePath(QStringLiteral("crash-reports.log")));
        PlatformServices services;
        services.crashReporter = reporter;
        PlatformServices::install(services);
        previousHandler = qInstallMessageHandler(captureConsole);

        // The whole stack writes through one logger that keeps every line and
        // hands the reports on to the crash-report file.
        auto tee = std::make_shared<TeeLogger>(logger);
        network = std::make_shared<NetworkHandler>(tokens, tee, settings.apiBaseUrl, tls);
        baseApi = std::make_shared<BaseApi>(tokens, network, status, settings.authBaseUrl, [this] {
            return std::optional<DeviceIdentity>(DeviceIdentity{device, QStringLiteral("{\"os\":\"linux\"}")});
        });
        api = std::make_shared<UserAPIImpl>(network, baseApi, tokens, settings.authBaseUrl);
        billingRepo = std::make_shared<BillingRepositoryImpl>(std::make_shared<BillingApiImpl>(network, baseApi), tee,
                                                              networkStatus, userDao,
                                                              [this] { return std::static_pointer_cast<AccessManager>(access); });
        nowhere = std::make_shared<BillingRepositoryImpl>(
            std::make_shared<BillingApiImpl>(std::make_shared<NetworkHandler>(tokens, tee, QStringLiteral("https://127.0.0.1:9"), tls),
                                             baseApi),
            tee, networkStatus, userDao, [this] { return std::static_pointer_cast<AccessManager>(access); });
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        PlatformServices::install({});
        FaxBillingFixture::TearDown();
    }

    // Pays or adds a card and keeps what the caller would see of the outcome.
    void pay(BillingRepositoryImpl& repo, const InvoicePaymentModel& request, bool addCard = false)
    {
        auto out = await<bool>([&](auto done) {
            if (addCard) repo.registerNewCreditCard(request, done);
            else repo.makePayment(request, done);
        });
        ASSERT_TRUE(out);
        if (out->isSuccess()) {
            outcomes << QStringLiteral("success %1").arg(out->value());
            return;
        }
        const AppError& error = out->getError();
        outcomes << error.describe();
        if (const auto* server = error.as<ServerException>()) outcomes << server->toLogInfo() << server->toString();
    }

    static InvoicePaymentModel card(const QString& number, const QString& cvv, const QString& invoice)
    {
        InvoicePaymentModel m;
        m.newPaymentUsingNewCreditCard(number, cvv, QStringLiteral("12/39"), QStringLiteral("Dana"),
                                       QStringLiteral("Demo"), QStringLiteral("33101"), invoice, true, false);
        return m;
    }

    // Every file under `dir` that a text search can read.
    static QStringList filesUnder(const QString& dir)
    {
        QStringList out;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
        return out;
    }

    QTemporaryDir reportsDir;
    std::shared_ptr<FileCrashReporter> reporter;
    std::shared_ptr<BillingRepositoryImpl> nowhere;
    QtMessageHandler previousHandler = nullptr;
    QStringList outcomes;
};

TEST_F(PaymentSecretsTest, NoCardNumberSecurityCodeOrAccountNumberIsWrittenAnywhere)
{
    // American Express numbers: their four-digit codes cannot pass for the
    // lengths and ports the log lines do carry.
    const QString goodCard = QStringLiteral("378282246310005");
    const QString otherCard = QStringLiteral("371449635398431");
    const QString badCard = QStringLiteral("378282246310006");
    const QString cvv1 = QStringLiteral("7391"), cvv2 = QStringLiteral("8264"), cvv3 = QStringLiteral("9157");
    const QString account = QStringLiteral("000987654321");
    const QString routing = QStringLiteral("011000015");

    signInAdmin();
    pay(*billingRepo, card(badCard, cvv1, QStringLiteral("inv-0001")));                 // 400, validation text
    const QString before = token();
    controlCall("POST", ApiRoute("/_test/tokens/expire"), tokenBody());
    pay(*billingRepo, card(goodCard, cvv2, QStringLiteral("inv-0001")));                // 401, refresh, repeated: 201
    EXPECT_EQ(refreshCount(before), 1);
    InvoicePaymentModel ach;
    ach.newPaymentUsingNewACH(QStringLiteral("personal"), QStringLiteral("Dana"), QStringLiteral("Demo"), QString(),
                              routing, account, QStringLiteral("inv-0002"), true, false);
    pay(*billingRepo, ach);                                                               // 201
    InvoicePaymentModel newCard;
    newCard.createNewCreditCard(otherCard, cvv3, QStringLiteral("01/39"), QStringLiteral("Dana"),
                                QStringLiteral("Demo"), QStringLiteral("33101"), true);
    pay(*billingRepo, newCard, true);                                                     // 201
    pay(*billingRepo, card(goodCard, cvv2, QStringLiteral("inv-none")));                // 404
    pay(*nowhere, card(goodCard, cvv2, QStringLiteral("inv-0003")));                    // no answer at all
    pay(*nowhere, ach);
    controlCall("POST", ApiRoute("/_test/tokens/revoke"), tokenBody());
    pay(*billingRepo, card(goodCard, cvv1, QStringLiteral("inv-0003")));                // 401 "Invalid JWT Token": silent
    pay(*billingRepo, newCard, true);

    // Three accepted, the others refused each its own way.
    EXPECT_EQ(outcomes.filter(QStringLiteral("success 1")).size(), 3) << outcomes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outcomes.filter(QStringLiteral("[400]")).size(), 1);
    EXPECT_EQ(outcomes.filter(QStringLiteral("[404]")).size(), 1);
    EXPECT_EQ(outcomes.filter(QStringLiteral("[1000]")).size(), 2);
    EXPECT_EQ(outcomes.filter(QStringLiteral("Connection refused")).size(), 2);
    EXPECT_GT(logger->lines.size(), 5);
    EXPECT_GE(logger->reports.size(), 6);

    QStringList texts = logger->lines + logger->reports + outcomes;
    {
        QMutexLocker lock(&consoleMutex);
        texts += console;
    }
    QStringList files = filesUnder(reportsDir.path()) + filesUnder(cacheDir.path())
                      + filesUnder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                      + filesUnder(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    ASSERT_TRUE(files.contains(reporter->filePath()));
    for (const QString& path : files) texts << QString::fromUtf8(fileBytes(path));

    const QStringList secrets = {goodCard, otherCard, badCard, cvv1, cvv2, cvv3, account, routing,
                                 goodCard.right(11), account.right(8)};
    for (const QString& secret : secrets) {
        const QRegularExpression word(QStringLiteral("(?<![0-9])%1(?![0-9])").arg(secret));
        for (const QString& text : texts) {
            EXPECT_FALSE(text.contains(word)) << secret.toStdString() << " in: " << text.left(300).toStdString();
        }
    }
    // Nor any of the bodies' member names (a body written whole).
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(QLatin1String("cardNumber")) || text.contains(QLatin1String("cardCvv"))
                     || text.contains(QLatin1String("achAccountNumber")))
            << text.left(300).toStdString();
    }
}

} // namespace
