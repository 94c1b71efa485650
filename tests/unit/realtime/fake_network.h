#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>
#include <vector>

// A reply the test feeds: the answer's head, body bytes, the end or a break.
class FakeReply : public QNetworkReply {
public:
    FakeReply(const QNetworkRequest& request, QObject* parent) : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void respond(int status, const QByteArray& contentType = "text/event-stream")
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        emit metaDataChanged();
    }
    void push(const QByteArray& bytes)
    {
        body_ += bytes;
        emit readyRead();
    }
    // The hub ends the stream.
    void end() { finish(NoError, {}); }
    // The connection breaks (or never comes up).
    void breakOff(NetworkError code = RemoteHostClosedError, const QString& text = QStringLiteral("connection broken"))
    {
        finish(code, text);
    }

    void abort() override
    {
        aborted = true;
        if (!isFinished()) finish(OperationCanceledError, QStringLiteral("aborted"));
    }
    qint64 bytesAvailable() const override { return body_.size() + QNetworkReply::bytesAvailable(); }
    bool isSequential() const override { return true; }

    bool aborted = false;

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, body_.size());
        if (n <= 0) return 0;
        std::memcpy(data, body_.constData(), static_cast<size_t>(n));
        body_.remove(0, n);
        return n;
    }

private:
    void finish(NetworkError code, const QString& text)
    {
        if (code != NoError) {
            setError(code, text);
            emit errorOccurred(code);
        }
        setFinished(true);
        emit finished();
    }

    QByteArray body_;
};

// Every request the client makes, in order.
struct FakeRequests {
    std::vector<QPointer<FakeReply>> replies;
    std::vector<QNetworkRequest> requests;

    FakeReply* last() const { return replies.empty() ? nullptr : replies.back().data(); }
};

class FakeNetwork : public QNetworkAccessManager {
public:
    explicit FakeNetwork(std::shared_ptr<FakeRequests> log) : log_(std::move(log)) {}

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override
    {
        auto* reply = new FakeReply(request, this);
        log_->replies.emplace_back(reply);
        log_->requests.push_back(request);
        return reply;
    }

private:
    std::shared_ptr<FakeRequests> log_;
};
