#pragma once

#include <memory>

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include "library/localization.h"
#include "phonelink/connection_slots.h"
#include "phonelink/local_subnets.h"
#include "phonelink/pairing_guard.h"
#include "phonelink/pairing_queue.h"
#include "phonelink/phone_connection.h"

class AppState;
class ServiceAdvertiser;

// The local-network server the companion phone application talks to: it pairs with the phone
// by code or by asking the user, sends the topics and the recent items, ticks tasks and takes
// uploads. One framed request and one framed reply per connection.
class PhoneLink : public QObject {
    Q_OBJECT
public:
    // The application makes one at launch and keeps it for its whole run.
    explicit PhoneLink(QObject* parent = nullptr);
    ~PhoneLink() override;

    // Makes sure a pairing code exists, listens on a port the system picks and advertises the
    // service. Failures show in the state's phone status.
    void start(AppState& state);
    quint16 port() const;
    int openConnections() const { return m_slots.size(); }

    // The user's answer to the pairing prompt that pairingAsked opened. A refusal keeps that
    // peer from asking again for a while. The next phone waiting is asked about at once.
    void answerPairing(bool allowed);

    void setTimeouts(const PhoneConnection::Timeouts& timeouts) { m_timeouts = timeouts; }
    // How long a pairing prompt waits for an answer before it is withdrawn.
    void setPairingTimeout(std::chrono::milliseconds timeout) {
        m_pairingTimer.setInterval(timeout);
    }

signals:
    // A phone asks to pair: the device name is plain text, already cleaned.
    void pairingAsked(const QString& device, const QString& peerAddress);
    // The prompt is no longer wanted (it timed out, or the phone went away).
    void pairingWithdrawn();
    // An upload arrived while nothing was being recorded: the user may want to look.
    void attentionWanted();

private:
    void accept();
    void dispatch(PhoneConnection* connection, const QJsonObject& request);
    PairingGuard::Verdict checkCode(const QString& peer, const QJsonValue& code);
    // Tells the settings page why the peer's code was held back.
    void showWhyHeldBack(const QString& peer, PairingGuard::Clock::time_point now);
    // The pairing code in the configuration was made or replaced.
    void codeChanged();
    // Gives the guard what it remembers from earlier runs, and tells when that cannot be read.
    void loadRecord();
    // Logs, in every run that finds it, what part of the record could not be read and what that
    // costs until a new code is made.
    void warnOfDamage(const PairingRecord::Loaded& loaded) const;
    // Saves what the guard has to remember across runs, when it changed; whether it changed.
    bool keepRecord();
    // Saves it whether or not it changed; tells when it cannot.
    void saveRecord();
    // Tells the settings page about the wrong codes, whether the code still pairs new phones and
    // which counts could not be read.
    void showCodeChecks();
    void askToPair(PhoneConnection* connection, const QJsonObject& request);
    // Answers a pairing request that is not, or no longer, in the queue.
    void sendAway(PhoneConnection* connection);
    // Opens the prompt about the peer the queue has come to, or goes on to the next one when it
    // has left.
    void askUser(const QString& peer);
    // A pairing request's connection closed before the user answered.
    void pairingLeft(const QString& peer, PhoneConnection* connection);
    void toggleTask(PhoneConnection* connection, const QJsonObject& request);
    QCoro::Task<> upload(QPointer<PhoneConnection> connection, QJsonObject request);
    // What the phone is told when its code was just held back, and why.
    QString heldBackReply() const;
    QJsonObject welcome() const;
    void setStatus(const Loc& status);
    // Says the status again when the interface language has changed.
    void followLanguage();
    // "Ready" when the local network announcement can be made, else why the phone cannot
    // find this computer.
    void showDiscoverable(bool discoverable);
    void withdrawPairing();
    void closePairing(PairingQueue::Answer answer);

    QPointer<AppState> m_state;
    Loc m_status; // the last status, said in the interface language
    QTcpServer m_server;
    std::unique_ptr<ServiceAdvertiser> m_advertiser;
    PhoneConnection::Timeouts m_timeouts;
    LocalSubnets m_localSubnets;
    ConnectionSlots m_slots;
    PairingGuard m_guard;
    PairingRecord m_savedRecord;
    QString m_code; // the code the guard's counts are about
    struct Asking {
        QPointer<PhoneConnection> connection;
        QString device;
    };
    PairingQueue m_pairingQueue;
    QHash<QString, Asking> m_asking; // the pairing requests in the queue, by peer
    QTimer m_pairingTimer; // while the user is asked
};
