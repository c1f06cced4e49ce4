#include "update/http_get.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace varno {

namespace {

bool IsWebAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

constexpr int kHttpOk = 200;

} // namespace

std::optional<std::string> HttpGet(const std::string& address, const DownloadLimits& limits)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!IsWebAddress(url))
        return std::nullopt;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QByteArray body;
    bool givenUp = false;
    auto giveUp = [&] {
        givenUp = true;
        reply->abort();
    };

    QEventLoop loop;
    // One deadline for the whole answer, not per read: a server that trickles a byte now and then
    // must not hold the program any longer than one that stays silent.
    QTimer readTimer;
    readTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the server gets its whole time.
    readTimer.setTimerType(Qt::PreciseTimer);
    readTimer.setInterval(limits.ReadTimeoutMs);
    QObject::connect(&readTimer, &QTimer::timeout, &loop, giveUp);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.MaxBytes)
            giveUp();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > limits.MaxBytes)
            giveUp();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    readTimer.start();
    // Input stays live: the window is usable while the server takes its time.
    if (!reply->isFinished())
        loop.exec();

    // The loop also ends when the application quits; an unfinished answer is no answer.
    if (!reply->isFinished()) {
        giveUp();
        return std::nullopt;
    }
    if (givenUp || reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != kHttpOk)
        return std::nullopt;
    body += reply->readAll();
    if (body.size() > limits.MaxBytes)
        return std::nullopt;
    return body.toStdString();
}

} // namespace varno
