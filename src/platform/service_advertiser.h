#pragma once

#include <functional>
#include <memory>

#include <QString>

// Announces a TCP service on the local network over the Avahi daemon (DNS-SD), under the given
// name, renamed by Avahi's rule when another host holds it. Waits for the daemon when it is
// not running yet; without one, nothing is announced and nothing fails.
class ServiceAdvertiser {
public:
    // `daemonChanged` is called on Avahi's own thread whenever the daemon comes or goes.
    ServiceAdvertiser(const QString& name, const QString& type, quint16 port,
        std::function<void(bool reachable)> daemonChanged = {});
    ~ServiceAdvertiser();

    ServiceAdvertiser(const ServiceAdvertiser&) = delete;
    ServiceAdvertiser& operator=(const ServiceAdvertiser&) = delete;

    // Whether the daemon has confirmed the announcement.
    bool isEstablished() const;
    // Whether a daemon answers, so that the announcement is made or on its way.
    bool isDaemonReachable() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
