#pragma once

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <QUrl>

// Takes the place of the system browser while it lives: a stand-in xdg-open, first on PATH,
// notes every URL it is given instead of opening it, or fails as xdg-open does when the
// system has no browser, or keeps running as xdg-open does while a browser it started in the
// foreground is open, until released.
class BrowserStandIn {
public:
    enum class Behaviour { opens, fails, waits };

    explicit BrowserStandIn(Behaviour behaviour = Behaviour::opens);
    ~BrowserStandIn();
    BrowserStandIn(const BrowserStandIn&) = delete;
    BrowserStandIn& operator=(const BrowserStandIn&) = delete;

    // The URLs given so far, in order.
    QList<QUrl> opened() const;
    // Turns the event loop until `count` URLs have been given in all.
    bool waitForOpened(qsizetype count, int timeoutMs = 20000) const;

    // Lets every waiting stand-in end; each then fails, so that a report would reach its asker.
    void release() const;
    // Turns the event loop until `count` waiting stand-ins have run to their end after the
    // release (one killed never gets there) and the application has heard of every end.
    bool waitForEnds(qsizetype count, int timeoutMs = 30000) const;

    // The failing stand-in's last words, as xdg-open says them.
    static constexpr auto failureMessage = "xdg-open: no method available for opening";

private:
    QTemporaryDir m_folder;
    QByteArray m_path;
};
