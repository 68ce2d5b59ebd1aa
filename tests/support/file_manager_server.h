#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// A stand-in file manager (org.freedesktop.FileManager1) on its own connection to the session
// bus; it keeps the items it was asked to show.
class FileManagerServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Takes the service name on a connection of its own; false when that failed.
    bool start(const QString& busAddress);
    // Turns the event loop until a request has arrived or the time is up.
    bool waitForRequest(int timeoutMs = 20000) const;

    QList<QStringList> shown;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId);
};

// Takes the place of the desktop's opener of local files (or of the URLs of another scheme)
// while it lives: every such URL the code opens through QDesktopServices is recorded instead of
// opened.
class FileOpenerStandIn : public QObject {
    Q_OBJECT
public:
    explicit FileOpenerStandIn(const QString& scheme = QStringLiteral("file"));
    ~FileOpenerStandIn() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url);

private:
    QString m_scheme;
};
