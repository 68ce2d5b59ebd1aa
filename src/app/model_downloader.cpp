/*
 * Streams the model over HTTPS into a QSaveFile beside the destination and checks its size and
 * SHA-1 as the bytes arrive. start() checks the source and opens the file, and from then on the
 * reply's signals drive the transfer: onMetaData checks the status and Content-Length, onReadyRead
 * hashes and writes each chunk, and onRedirected lets only https targets through. Every stop for a
 * reason of its own goes through stopTransfer, which keeps the first reason and aborts the reply
 * later. onFinished then turns that reason, a network error or the final check into one call of
 * finish(), which commits or discards the file and emits changed().
 */
#include "app/model_downloader.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include "library/app_config.h"
#include "library/localization.h"
#include "processing/server_api.h"

namespace {

// Bytes the reply may hold before the disk has taken them: the body is never kept in memory.
constexpr qint64 kReadBuffer = 1 << 20;
constexpr int kMaximumRedirects = 10;

QString sizeMismatch(qint64 actual, qint64 expected) {
    return L(QStringLiteral("Plik ma {} bajtów zamiast {}."), actual,
        {QString::number(actual), QString::number(expected)});
}

} // namespace

ModelDownloader::ModelDownloader(std::chrono::milliseconds idleTimeout)
    : m_idleTimeout(idleTimeout) {
    // Every header or chunk that arrives restarts it, so it fires only after a whole quiet
    // interval; the message gives the time in seconds, e.g. 60000 ms as 60.
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(m_idleTimeout);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        stopTransfer(L(QStringLiteral("Serwer nie przysłał danych przez {} s."),
            {QString::number(m_idleTimeout.count() / 1000.0)}));
    });
}

ModelDownloader::~ModelDownloader() {
    // Nothing is published any more; the unfinished temporary file goes with m_file.
    if (m_reply) {
        // Disconnected first, so the finished signal that abort() can send does not reach
        // onFinished on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

qint64 ModelDownloader::modelSize() const {
    // Before any start() the source has an empty URL, so the size is read from the settings each
    // time.
    return m_source.url.isEmpty() ? ModelSource::fromSettings().size : m_source.size;
}

ModelDownloader& ModelDownloader::shared() {
    static auto* downloader = new ModelDownloader;
    return *downloader;
}

bool ModelDownloader::isInstalled(const AppConfig& config) {
    const QFileInfo file(config.whisperModelPath());
    // Strictly greater: a file of exactly plausibleSize bytes counts as not installed.
    return file.isFile() && file.size() > plausibleSize;
}

void ModelDownloader::setIdleTimeout(std::chrono::milliseconds idleTimeout) {
    m_idleTimeout = idleTimeout;
    m_idleTimer.setInterval(idleTimeout);
    // Restarting puts the new interval on the wait in progress, counted again from now.
    if (m_idleTimer.isActive())
        m_idleTimer.start();
}

void ModelDownloader::start(const QString& destination) {
    if (m_running)
        return;
    m_destination = destination;
    m_running = true;
    m_error.reset();
    m_progress = 0;
    // Views see the run begin before any check, so an early failure still shows as a run that
    // ended with an error.
    emit changed();

    m_source = ModelSource::fromSettings();
    // Checked before any folder or file is made, so a source that is not https leaves the disk
    // untouched.
    if (m_source.url.scheme() != u"https") {
        finish(L(QStringLiteral("Adres modelu musi zaczynać się od https://.")));
        return;
    }
    // The temporary file lives beside the destination, so the final rename never crosses file
    // systems and a problem with the folder shows before anything is downloaded.
    QDir().mkpath(QFileInfo(destination).absolutePath());
    m_file = std::make_unique<QSaveFile>(destination);
    if (!m_file->open(QIODevice::WriteOnly)) {
        finish(L(QStringLiteral("nie można zapisać pliku {}"), {destination}) + QStringLiteral(": ")
            + m_file->errorString());
        return;
    }
    m_hash.reset();
    m_received = 0;
    m_reportedSize = 0;
    m_stopReason.reset();

    QNetworkRequest request(m_source.url);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaximumRedirects);
    // The bytes as published: a compressed transfer would hide the size to check against.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = ServerApi::network().get(request);
    m_reply->setReadBufferSize(kReadBuffer);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ModelDownloader::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &ModelDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::redirected, this, &ModelDownloader::onRedirected);
    connect(m_reply, &QNetworkReply::finished, this, &ModelDownloader::onFinished);
    m_idleTimer.start();
}

void ModelDownloader::onRedirected(const QUrl& target) {
    if (target.scheme() == u"https")
        emit m_reply->redirectAllowed();
    else
        stopTransfer(L(QStringLiteral("Serwer przekierował pobieranie na adres bez https: {}"),
            {target.toDisplayString()}));
}

void ModelDownloader::onMetaData() {
    // Headers count as activity for the idle timer, those of a redirect too.
    m_idleTimer.start();
    const auto status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || (status.toInt() >= 300 && status.toInt() < 400))
        return; // a redirect on its way
    if (status.toInt() != 200) {
        stopTransfer(QStringLiteral("HTTP %1").arg(status.toInt()));
        return;
    }
    bool known = false;
    const auto length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    m_reportedSize = known ? length : 0;
    // A Content-Length that differs from the expected size stops the transfer before any of the
    // body is read, e.g. 1200 bytes announced when 1500 are expected.
    if (known && length != m_source.size)
        stopTransfer(sizeMismatch(length, m_source.size));
}

void ModelDownloader::onReadyRead() {
    // After a stop, the rest of the body is left unread until the queued abort ends the reply.
    if (m_stopReason)
        return;
    m_idleTimer.start();
    const auto bytes = m_reply->readAll();
    m_received += bytes.size();
    // Checked before hashing and writing, so the file never holds more than the expected size.
    if (m_received > m_source.size) {
        stopTransfer(L(QStringLiteral("Plik jest większy niż oczekiwane {} bajtów."), m_source.size,
            {QString::number(m_source.size)}));
        return;
    }
    m_hash.addData(bytes);
    if (m_file->write(bytes) != bytes.size()) {
        stopTransfer(L(QStringLiteral("nie można zapisać pliku {}"), {*m_destination})
            + QStringLiteral(": ") + m_file->errorString());
        return;
    }
    // Without a reported size there is nothing to measure against until the end.
    const double progress = m_reportedSize < 1 ? 0.0 : double(m_received) / double(m_reportedSize);
    // Views hear of every tenth of a percent, not of every network packet.
    const bool visible = int(progress * 1000) != int(m_progress * 1000);
    m_progress = progress;
    if (visible)
        emit changed();
}

void ModelDownloader::stopTransfer(const QString& reason) {
    // Only the first reason counts; a later one, such as the idle timeout during the abort, is
    // dropped.
    if (m_stopReason)
        return;
    m_stopReason = reason;
    // Not from inside the reply's own signal: it is still reporting.
    QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void ModelDownloader::onFinished() {
    m_idleTimer.stop();
    const auto reply = m_reply;
    reply->deleteLater();
    m_reply.clear();
    // A reason of our own wins over the cancellation error that our own abort causes.
    if (m_stopReason) {
        finish(m_stopReason);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A server status other than 200 is reported as its HTTP code; otherwise Qt's error text
        // is used.
        if (status.isValid() && status.toInt() != 200)
            finish(QStringLiteral("HTTP %1").arg(status.toInt()));
        else
            finish(reply->errorString());
        return;
    }
    finish(checkReceivedFile());
}

std::optional<QString> ModelDownloader::checkReceivedFile() const {
    // The size is checked first, so a short transfer with no Content-Length is reported by its
    // size and not as a digest mismatch.
    if (m_received != m_source.size)
        return sizeMismatch(m_received, m_source.size);
    // toHex gives lowercase hex, and the comparison is exact.
    if (m_hash.result().toHex() != m_source.sha1)
        return L(QStringLiteral("Suma kontrolna pobranego pliku się nie zgadza."));
    return std::nullopt;
}

void ModelDownloader::finish(const std::optional<QString>& failure) {
    auto outcome = failure;
    // Only a clean result is committed; a commit that fails still turns success into an error.
    if (!outcome && !m_file->commit())
        outcome = L(QStringLiteral("nie można zapisać pliku {}"), {*m_destination})
            + QStringLiteral(": ") + m_file->errorString();
    // An uncommitted file takes its temporary copy with it; the destination stays as it was.
    m_file.reset();
    if (outcome)
        m_error = outcome;
    else
        m_progress = 1.0;
    m_running = false;
    emit changed();
}
