#pragma once

#include <chrono>
#include <expected>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include "integrations/gmail_error.h"

class QTcpSocket;

// The one-shot HTTP listener on 127.0.0.1 that receives the browser's redirect at the end of a
// Google sign-in. Every request is answered with a small page; only a redirect that carries the
// sign-in's own `state` ends the wait, with its code or its error. The wait also ends after
// `timeout`. Lives on the GUI thread.
class LoopbackListener : public QObject {
    Q_OBJECT
public:
    // What one browser request said.
    struct Redirect {
        QString path; // "/" when the request line has none
        std::optional<QString> code;
        std::optional<QString> error;
        std::optional<QString> state;
    };

    // A request line is read up to its first CR LF, at most this long and for at most
    // `requestLineTime`; what has arrived by then counts as the line.
    static constexpr qsizetype maxRequestLine = 16 * 1024;
    static constexpr std::chrono::seconds defaultRequestLineTime{10};

    LoopbackListener(QString state, std::chrono::milliseconds timeout,
        std::chrono::milliseconds requestLineTime = defaultRequestLineTime);

    // Starts listening at a port the system picks; false (see errorString) when it cannot.
    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    const QString& state() const { return m_state; }
    QString errorString() const { return m_server.errorString(); }

    // Set once the wait has ended: the authorization code, or why there is none.
    const std::optional<std::expected<QString, GmailError>>& outcome() const { return m_outcome; }

    // The first line of what a browser sent, read as the redirect.
    static Redirect parse(const QByteArray& received);

signals:
    // The wait has ended; outcome() holds the result. Emitted once.
    void finished();

private:
    void onConnection();
    // Whether a request is the redirect this sign-in waits for.
    bool accepts(const Redirect& redirect) const;
    void finish(std::expected<QString, GmailError> outcome);

    QString m_state;
    std::chrono::milliseconds m_requestLineTime;
    QTcpServer m_server;
    QTimer m_timeout;
    std::optional<std::expected<QString, GmailError>> m_outcome;
};
