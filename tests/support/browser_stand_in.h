#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the place of the system browser while it lives: every http and https URL the code
// opens through QDesktopServices is recorded instead of opened.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    BrowserStandIn();
    ~BrowserStandIn() override;

    const QList<QUrl>& opened() const { return m_opened; }

public slots:
    void open(const QUrl& url);

private:
    QList<QUrl> m_opened;
};
