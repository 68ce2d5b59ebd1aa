#pragma once

#include <memory>

#include <QString>

// Announces a TCP service on the local network over the Avahi daemon (DNS-SD), under the given
// name, renamed by Avahi's rule when another host holds it. Waits for the daemon when it is
// not running yet; without one, nothing is announced and nothing fails.
class ServiceAdvertiser {
public:
    ServiceAdvertiser(const QString& name, const QString& type, quint16 port);
    ~ServiceAdvertiser();

    ServiceAdvertiser(const ServiceAdvertiser&) = delete;
    ServiceAdvertiser& operator=(const ServiceAdvertiser&) = delete;

    // Whether the daemon has confirmed the announcement.
    bool isEstablished() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
