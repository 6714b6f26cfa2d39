/*
 * Performs blocking HTTP(S) GETs by running a local Qt event loop around one network reply. It
 * also writes a downloaded body to a file atomically and splits URL text into host and path. In
 * DownloadToBytes, a single-shot timer and a byte cap both abort the reply, and the loop quits on
 * finished, so every ending passes through the same checks after the loop. DownloadToFile adds
 * atomic file writing on top of DownloadToBytes. SplitUrl only slices text.
 */
#include "httpdownload.h"

#include "platform/core/atomicfile.h"
#include "platform/core/textnumbers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <limits>

bool DownloadToBytes(const std::string& url, std::string& body, std::string* error, const DownloadLimits& limits)
{
    body.clear();
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // The network manager and the event loop need an application object; without one, no request
    // is made.
    if (!QCoreApplication::instance())
        return fail("no application object");
    // StrictMode rejects malformed text instead of repairing it. Only http and https addresses
    // with a host reach the network.
    const QUrl qurl(QString::fromStdString(url), QUrl::StrictMode);
    if (!qurl.isValid() || (qurl.scheme() != "https" && qurl.scheme() != "http") || qurl.host().isEmpty())
        return fail("not an HTTP or HTTPS address");

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(qurl);
    // Redirects are followed at most three times, and never from HTTPS to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("imaged"));

    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLong = false;
    QByteArray data;
    // These lambdas capture locals by reference and run only inside loop.exec below, while those
    // locals are alive. Aborting the reply makes it emit finished, which ends the loop.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        // The limit is checked before appending, so data never holds more than maxBytes.
        if (static_cast<std::size_t>(data.size()) + static_cast<std::size_t>(chunk.size()) > limits.maxBytes) {
            tooLong = true;
            reply->abort();
            return;
        }
        data.append(chunk);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A zero or negative timeout still gets a 1 ms timer, so the wait is always bounded.
    timer.start(limits.timeoutMs > 0 ? limits.timeoutMs : 1);
    // The loop runs only while the reply is pending, because finished is what ends it.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    // Bytes not yet taken through readyRead are collected here under the same cap.
    if (!tooLong && reply->error() == QNetworkReply::NoError) {
        const QByteArray rest = reply->readAll();
        if (static_cast<std::size_t>(data.size()) + static_cast<std::size_t>(rest.size()) > limits.maxBytes)
            tooLong = true;
        else
            data.append(rest);
    }
    // The status and error code are read before the reply is released.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const int code = static_cast<int>(reply->error());
    reply->deleteLater();

    // Aborting for size or time also sets a network error, so those causes are checked before the
    // generic error code.
    if (tooLong)
        return fail("the reply is too long");
    if (timedOut)
        return fail("no reply in time");
    if (code != QNetworkReply::NoError) {
        // Only the numeric code is printed, never the URL.
        std::fputs(platform::Format("InternerOpen(): error : %d\n", code).c_str(), stdout);
        std::fflush(stdout);
        return fail(platform::Format("network error %d", code));
    }
    // An error page of the service is not a map: it must not replace a good one.
    if (status < 200 || status > 299)
        return fail(platform::Format("HTTP status %d", status));
    body.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return true;
}

int DownloadToFile(const std::string& url, const std::string& path, const DownloadLimits& limits)
{
    std::string body;
    if (!DownloadToBytes(url, body, nullptr, limits))
        return 0;
    // The byte count is returned as an int, so a larger body counts as a failure.
    if (body.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return 0;
    if (!platform::WriteFileAtomically(path, body)) {
        std::fputs("Error InternetReadFile\n", stderr);
        return 0;
    }
    return static_cast<int>(body.size());
}

bool SplitUrl(const std::string& url, std::string& host, std::string& path)
{
    host.clear();
    path.clear();
    const std::size_t slash = url.find('/');
    if (slash == std::string::npos || slash + 1 >= url.size() || url[slash + 1] != '/')
        return false;
    const std::size_t start = slash + 2;
    const std::size_t end = url.find('/', start);
    if (end == std::string::npos) {
        host = url.substr(start);
        path = "/";
    } else {
        host = url.substr(start, end - start);
        path = url.substr(end);
    }
    return true;
}
