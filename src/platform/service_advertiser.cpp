/*
 * Publishes one DNS-SD service through an Avahi client driven by Avahi's threaded poll. The client
 * is created with AVAHI_CLIENT_NO_FAIL, so a missing daemon leaves it waiting rather than failing.
 * State changes arrive in clientChanged, which announces the service through an entry group once
 * the daemon runs. A name collision, whether at add time or reported later by the group, replaces
 * the name with Avahi's alternative and announces again. Two atomic flags carry the daemon and
 * group states to other threads.
 */
#include "platform/service_advertiser.h"

#include <atomic>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <QDebug>

// Avahi calls back on its own poll thread; everything below runs there or under its lock.
struct ServiceAdvertiser::Private {
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;
    // Owned: allocated with avahi_strdup, replaced on each rename, and freed with avahi_free.
    char* name = nullptr;
    QByteArray type;
    quint16 port = 0;
    // Atomic because isEstablished() and isDaemonReachable() read these from other threads.
    std::atomic<bool> established = false;
    std::atomic<bool> daemonReachable = false;
    std::function<void(bool)> daemonChanged;

    void setDaemonReachable(bool reachable) {
        // exchange() returns the old value, so the callback runs only on a real change.
        // S_REGISTERING followed by S_RUNNING reports reachable once.
        if (daemonReachable.exchange(reachable) != reachable && daemonChanged)
            daemonChanged(reachable);
    }

    void rename() {
        // The alternative is built from the old name, so the old one is freed only afterwards.
        char* alternative = avahi_alternative_service_name(name);
        avahi_free(name);
        name = alternative;
    }

    // The group is created once and reused. A non-empty group is already announced, so a repeated
    // RUNNING does not add the service twice; after a reset the group is empty and announces
    // again.
    void announce(AvahiClient* owner) {
        if (!group)
            group = avahi_entry_group_new(owner, &Private::groupChanged, this);
        if (!group || !avahi_entry_group_is_empty(group))
            return;
        for (;;) {
            const int result
                = avahi_entry_group_add_service_strlst(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                    AvahiPublishFlags(0), name, type.constData(), nullptr, nullptr, port, nullptr);
            // A local collision is retried under each new name until the add succeeds or fails for
            // another reason.
            if (result == AVAHI_ERR_COLLISION) {
                rename();
                continue;
            }
            if (result < 0 || avahi_entry_group_commit(group) < 0)
                qWarning("Local network announcement failed: %s", avahi_strerror(result));
            return;
        }
    }

    static void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* data) {
        auto* self = static_cast<Private*>(data);
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            self->established = true;
            break;
        // A collision reported after the commit: take a new name, empty the group and add the
        // service again.
        case AVAHI_ENTRY_GROUP_COLLISION:
            self->established = false;
            self->rename();
            avahi_entry_group_reset(group);
            self->announce(avahi_entry_group_get_client(group));
            break;
        // Stays unestablished until a later client state announces again.
        case AVAHI_ENTRY_GROUP_FAILURE:
            self->established = false;
            break;
        default:
            break;
        }
    }

    static void clientChanged(AvahiClient* client, AvahiClientState state, void* data) {
        auto* self = static_cast<Private*>(data);
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            self->setDaemonReachable(true);
            self->announce(client);
            break;
        // While the host name conflicts or is being registered, the announcement is withdrawn. The
        // reset empties the group, so the next RUNNING re-adds the service.
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            self->setDaemonReachable(true);
            self->established = false;
            if (self->group)
                avahi_entry_group_reset(self->group);
            break;
        case AVAHI_CLIENT_FAILURE:
            // The daemon went away: the group died with the connection.
            self->setDaemonReachable(false);
            self->established = false;
            // Dropping the pointer makes announce() create a new group when the daemon comes back.
            self->group = nullptr;
            break;
        case AVAHI_CLIENT_CONNECTING:
            self->setDaemonReachable(false);
            break;
        }
    }
};

ServiceAdvertiser::ServiceAdvertiser(
    const QString& name, const QString& type, quint16 port, std::function<void(bool)> daemonChanged)
    : d(std::make_unique<Private>()) {
    d->daemonChanged = std::move(daemonChanged);
    d->name = avahi_strdup(name.toUtf8().constData());
    d->type = type.toUtf8();
    d->port = port;
    d->poll = avahi_threaded_poll_new();
    // Without a poll there is no client and no announcement, and both flags stay false.
    if (!d->poll)
        return;
    int error = 0;
    d->client = avahi_client_new(avahi_threaded_poll_get(d->poll), AVAHI_CLIENT_NO_FAIL,
        &Private::clientChanged, d.get(), &error);
    if (!d->client) {
        qWarning("Local network announcement unavailable: %s", avahi_strerror(error));
        return;
    }
    // The poll thread starts only once the client exists; callbacks from then on run on that
    // thread.
    avahi_threaded_poll_start(d->poll);
}

// The thread stops first, so no callback runs while things are freed. The client is freed before
// the poll it uses, and the name last, because callbacks read it.
ServiceAdvertiser::~ServiceAdvertiser() {
    if (d->poll)
        avahi_threaded_poll_stop(d->poll);
    if (d->client)
        avahi_client_free(d->client); // frees its groups too
    if (d->poll)
        avahi_threaded_poll_free(d->poll);
    avahi_free(d->name);
}

// Reads the atomic flag, so any thread can call this.
bool ServiceAdvertiser::isEstablished() const {
    return d->established;
}

bool ServiceAdvertiser::isDaemonReachable() const {
    return d->daemonReachable;
}
