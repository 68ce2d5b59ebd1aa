#include "support/browser_stand_in.h"

#include <QDesktopServices>

BrowserStandIn::BrowserStandIn() {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

BrowserStandIn::~BrowserStandIn() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void BrowserStandIn::open(const QUrl& url) {
    m_opened.append(url);
}
