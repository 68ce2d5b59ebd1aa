#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "processing/model_source.h"

struct AppConfig;
class QNetworkReply;
class QSaveFile;

// Downloads the speech-recognition model into the place the configuration names and publishes
// how far it got. The body streams through a temporary file beside the destination, and only a
// file of the expected size and digest replaces the destination, in one rename: a failed or
// cut-off download never touches a model already there. One download at a time; a failed one
// is simply started again. Lives on the GUI thread; the application uses shared().
class ModelDownloader : public QObject {
    Q_OBJECT
public:
    // A model file of at most this size is not taken as installed.
    static constexpr qint64 plausibleSize = 100'000'000;
    // The transfer ends when no byte has arrived for this long.
    static constexpr std::chrono::milliseconds defaultIdleTimeout = std::chrono::seconds(60);

    // Tests make their own; the application uses shared().
    explicit ModelDownloader(std::chrono::milliseconds idleTimeout = defaultIdleTimeout);
    ~ModelDownloader() override;

    static ModelDownloader& shared();

    // Fraction received, 0…1; stays 0 while the server does not say the size.
    double progress() const { return m_progress; }
    // From start() until the download has finished or failed.
    bool running() const { return m_running; }
    // The text of the last failure; cleared by the next start().
    const std::optional<QString>& error() const { return m_error; }
    // The destination of the current or last download.
    const std::optional<QString>& destination() const { return m_destination; }
    // Bytes of the model: the one being fetched, or before any download the one the settings name.
    qint64 modelSize() const;

    // Downloads the model from the source in the settings into `destination`, creating its
    // folders. Does nothing while a download runs.
    void start(const QString& destination);

    // The model file the configuration names is there and larger than plausibleSize.
    static bool isInstalled(const AppConfig& config);

    // Takes effect at once, also for a transfer already waiting for its next byte.
    void setIdleTimeout(std::chrono::milliseconds idleTimeout);

signals:
    // Any of progress, running and error changed.
    void changed();

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void onRedirected(const QUrl& target);
    // Stops the transfer for a reason of our own; the reply's finish publishes it.
    void stopTransfer(const QString& reason);
    void finish(const std::optional<QString>& failure);
    std::optional<QString> checkReceivedFile() const;

    std::chrono::milliseconds m_idleTimeout;
    QTimer m_idleTimer; // restarted by every byte that arrives
    double m_progress = 0;
    bool m_running = false;
    std::optional<QString> m_error;
    std::optional<QString> m_destination;

    ModelSource m_source;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    qint64 m_received = 0;
    qint64 m_reportedSize = 0; // the server's Content-Length; 0 when it gave none
    std::optional<QString> m_stopReason;
};
