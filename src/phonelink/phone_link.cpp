/*
 * Runs the phone link: a TCP server advertised on the local network, a pairing guard that checks
 * each request's code and keeps its record in the settings file, and a queue that asks the user
 * about pairing phones one at a time. Accepted sockets must pass the subnet filter and the
 * connection slots before they become PhoneConnections. Each parsed request goes to dispatch,
 * which sends pairing requests through the queue and serves anything else only after checkCode
 * returns right. start sets m_state, which most paths use. The guard's record is written only when
 * it differs from the last saved copy.
 */
#include "phonelink/phone_link.h"

#include <QJsonArray>
#include <QTcpSocket>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "phonelink/peer_filter.h"
#include "phonelink/phone_payloads.h"
#include "phonelink/phone_upload.h"
#include "phonelink/upload_request.h"
#include "platform/process_heap.h"
#include "platform/service_advertiser.h"

namespace {

using namespace std::chrono_literals;

const QString kServiceType = QStringLiteral("_vessamoor._tcp");
constexpr int kLongestDeviceName = 64;
constexpr int kNewConnectionsQueued = 512;
constexpr int kPendingConnectionsPerTurn = 32;

QJsonObject failure(const QString& error) {
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

// The device name as the prompt shows it: no control characters, at most 64 characters.
QString cleanDeviceName(const QJsonValue& value) {
    // A missing or non-text name is shown as a generic phone name.
    if (!value.isString())
        return QStringLiteral("iPhone");
    QString cleaned;
    for (const QChar ch : value.toString()) {
        // Control and format characters are dropped so that a name cannot break up or reorder the
        // prompt's text.
        if (ch.category() != QChar::Other_Control && ch.category() != QChar::Other_Format)
            cleaned += ch;
    }
    if (cleaned.size() > kLongestDeviceName) {
        cleaned.truncate(kLongestDeviceName);
        // Truncating by UTF-16 units can split a surrogate pair; a lone high surrogate at the end
        // is dropped, which leaves 63 units.
        if (cleaned.back().isHighSurrogate())
            cleaned.chop(1);
    }
    return cleaned;
}

} // namespace

PhoneLink::PhoneLink(QObject* parent)
    : QObject(parent) {
    // Taken on a later turn of the event loop, not while the server accepts: it then stops at
    // its most pending connections and lets the connections already open, the phone's among
    // them, be served, and those dropped be deleted, however fast devices connect again.
    m_server.setMaxPendingConnections(kPendingConnectionsPerTurn);
    connect(&m_server, &QTcpServer::newConnection, this, &PhoneLink::accept, Qt::QueuedConnection);
    m_pairingTimer.setSingleShot(true);
    // The user has a minute to answer a pairing prompt; when it runs out the request is withdrawn
    // rather than refused.
    m_pairingTimer.setInterval(60s);
    connect(&m_pairingTimer, &QTimer::timeout, this, &PhoneLink::withdrawPairing);
}

PhoneLink::~PhoneLink() = default;

void PhoneLink::start(AppState& state) {
    m_state = &state;
    // loadRecord uses m_state, so it runs only after m_state is set above.
    loadRecord();
    m_code = state.config.phoneCode.value_or(QString());
    connect(&state, &AppState::configChanged, this, &PhoneLink::codeChanged);
    showCodeChecks();
    connect(&state, &AppState::configChanged, this, &PhoneLink::followLanguage);
    // On a first run there is no code yet, so one is generated and stored in the config.
    if (!state.config.phoneCode) {
        auto config = state.config;
        config.phoneCode = PairingGuard::newCode();
        state.setConfig(config);
    }
    PhoneUpload::removeLeftovers();
    // Room in the system's queue of new connections for every device of a busy network to be
    // reconnecting at once: the phone's own connection then waits its turn instead of being lost.
    m_server.setListenBacklogSize(kNewConnectionsQueued);
    // Port 0 lets the system pick a free port; the port actually bound is what the advertiser
    // announces.
    if (!m_server.listen(QHostAddress::Any, 0)) {
        setStatus({QStringLiteral("Nie udało się uruchomić: {}"), {m_server.errorString()}});
        return;
    }
    // The daemon reports from its own thread.
    m_advertiser = std::make_unique<ServiceAdvertiser>(
        PhonePayloads::computerName(), kServiceType, m_server.serverPort(), [this](bool reachable) {
            // Queued so that showDiscoverable, and the state it changes, run on this object's
            // thread.
            QMetaObject::invokeMethod(
                this, [this, reachable] { showDiscoverable(reachable); }, Qt::QueuedConnection);
        });
    showDiscoverable(m_advertiser->isDaemonReachable());
}

void PhoneLink::showDiscoverable(bool discoverable) {
    setStatus({discoverable
            ? QStringLiteral("Gotowy — iPhone znajdzie ten komputer w tej samej sieci Wi-Fi")
            : QStringLiteral("Bez usługi Avahi (avahi-daemon) iPhone nie znajdzie tego komputera "
                             "w sieci"),
        {}});
}

quint16 PhoneLink::port() const {
    return m_server.serverPort();
}

void PhoneLink::setStatus(const Loc& status) {
    // Kept as a key with arguments so that followLanguage can translate it again; without m_state
    // it is only remembered.
    m_status = status;
    if (!m_state)
        return;
    m_state->phone.status = L(status);
    emit m_state->phoneChanged();
}

void PhoneLink::followLanguage() {
    // Set again only when the translation differs, so a config change that leaves the language
    // alone emits no phoneChanged.
    if (m_state && !m_status.key.isEmpty() && L(m_status) != m_state->phone.status)
        setStatus(m_status);
}

void PhoneLink::accept() {
    const auto& subnets = m_localSubnets.current();
    while (auto* socket = m_server.nextPendingConnection()) {
        const auto address = PeerFilter::plain(socket->peerAddress());
        const ConnectionSlots::Peer peer{
            address.toString(), PeerFilter::network(address), m_guard.isKnown(address.toString())};
        // Peers outside the attached subnets, and those the slots have no room for, are aborted at
        // once and never become connections.
        if (!PeerFilter::isServed(address, subnets) || !m_slots.makeRoom(peer)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The connection takes over the socket and deletes itself once closed; the closed handler
        // frees its slot.
        auto* connection = new PhoneConnection(socket, m_timeouts, this);
        m_slots.add(connection, peer);
        connect(connection, &PhoneConnection::requestArrived, this,
            [this, connection](const QJsonObject& request) { dispatch(connection, request); });
        connect(connection, &PhoneConnection::closed, this,
            [this, connection] { m_slots.remove(connection); });
    }
}

PairingGuard::Verdict PhoneLink::checkCode(const QString& peer, const QJsonValue& code) {
    // A missing or non-text code goes to the guard as no code, not as an empty text.
    const auto given = code.isString() ? std::optional(code.toString()) : std::nullopt;
    const auto stored = m_state->config.phoneCode.value_or(QString());
    const auto now = PairingGuard::Clock::now();
    const auto verdict = m_guard.checkCode(peer, given, stored, now);
    // Checked right after each verdict, so a spent allowance is on disk before any later quit.
    const bool recordChanged = keepRecord();
    auto& phone = m_state->phone;
    if (verdict == PairingGuard::Verdict::wrong) {
        ++phone.wrongCodes;
        phone.lastWrongCodePeer = peer;
    } else if (verdict == PairingGuard::Verdict::heldBack) {
        ++phone.heldBackCodes;
        phone.lastHeldBackPeer = peer;
        showWhyHeldBack(peer, now);
    }
    // A right code changes the record when its address becomes known, which may push out one
    // whose count could not be read.
    if (verdict != PairingGuard::Verdict::right || recordChanged)
        showCodeChecks();
    return verdict;
}

void PhoneLink::showWhyHeldBack(const QString& peer, PairingGuard::Clock::time_point now) {
    auto& phone = m_state->phone;
    const bool known = m_guard.isKnown(peer);
    phone.heldBackUntil.reset();
    switch (m_guard.heldBackBy(peer, now)) {
    case PairingGuard::HeldBackBy::pause: {
        const auto until = m_guard.pausedUntil(peer, now).value_or(now);
        // Rounded up so the shown time is never before the pause ends: 2.1 s left shows a time 3 s
        // ahead.
        const auto wait = std::chrono::ceil<std::chrono::seconds>(until - now);
        phone.heldBackUntil = QDateTime::currentDateTime().addSecs(wait.count());
        phone.lastHeldBack = PhoneStatus::HeldBack::paused;
        break;
    }
    case PairingGuard::HeldBackBy::spentAllowance:
        phone.lastHeldBack = known ? PhoneStatus::HeldBack::addressSpent
                                   : PhoneStatus::HeldBack::newAddressesSpent;
        break;
    case PairingGuard::HeldBackBy::unreadableCount:
        phone.lastHeldBack = known ? PhoneStatus::HeldBack::addressUnreadable
                                   : PhoneStatus::HeldBack::newAddressesUnreadable;
        break;
    case PairingGuard::HeldBackBy::nothing:
        break;
    }
}

void PhoneLink::codeChanged() {
    const auto code = m_state->config.phoneCode.value_or(QString());
    // configChanged fires for any config change; only a different code resets the guard and the
    // shown counts.
    if (code == m_code)
        return;
    // The guard is given the old code while m_code takes the new one.
    m_guard.codeReplaced(std::exchange(m_code, code));
    keepRecord();
    auto& phone = m_state->phone;
    phone.wrongCodes = 0;
    phone.lastWrongCodePeer.reset();
    phone.heldBackCodes = 0;
    phone.lastHeldBackPeer.reset();
    phone.heldBackUntil.reset();
    showCodeChecks();
}

void PhoneLink::loadRecord() {
    auto& phone = m_state->phone;
    phone.pairingRecordLocation = PairingRecord::location();
    bool trimmed = false;
    bool readable = true;
    {
        // Scoped so that the loaded copy is freed before memory is given back below.
        const auto loaded = PairingRecord::load();
        m_guard = PairingGuard(loaded.record);
        m_savedRecord = loaded.record;
        // The guard may keep less than it was given; a difference means the file must be rewritten
        // to match.
        trimmed = m_guard.record() != loaded.record;
        readable = loaded.readable;
        warnOfDamage(loaded);
    }
    // What the guard did not keep is dropped from the file too, and what could not be read is
    // written as such: every later run then reads the same, whatever else writes the file.
    if (trimmed || !readable)
        saveRecord();
    // Reading an oversized record took memory in proportion to its size, all free now.
    if (trimmed)
        ProcessHeap::giveBackFreeMemory();
}

void PhoneLink::warnOfDamage(const PairingRecord::Loaded& loaded) const {
    if (loaded.readable)
        return;
    // The guard's record is used, not the loaded one, so the addresses named are those the guard
    // kept.
    const auto& record = m_guard.record();
    QStringList heldBack;
    if (record.newPeersUnreadable())
        heldBack.append(QStringLiteral("phones that have not used the code"));
    if (const auto peers = record.knownPeersUnreadable(); !peers.isEmpty())
        heldBack.append(QStringLiteral("the phones at %1").arg(peers.join(QStringLiteral(", "))));
    QStringList costs;
    if (!heldBack.isEmpty()) {
        costs.append(heldBack.join(QStringLiteral(" and "))
            + QStringLiteral(" pair by asking until a new code is made"));
    }
    if (loaded.knownPeersDropped)
        costs.append(QStringLiteral("phones that used the code before count as new ones"));
    if (loaded.wrongCodesDropped)
        costs.append(QStringLiteral("wrong codes tried before count again"));
    qWarning("The pairing record in %s could not be read in full%s",
        qUtf8Printable(m_state->phone.pairingRecordLocation),
        qUtf8Printable(costs.isEmpty() ? QString() : QStringLiteral(": ") + costs.join(u"; ")));
}

bool PhoneLink::keepRecord() {
    // Compared with the last saved copy so that a check that changes nothing costs no write; the
    // result tells whether a save was made.
    if (m_guard.record() == m_savedRecord)
        return false;
    saveRecord();
    return true;
}

void PhoneLink::saveRecord() {
    // Taken before writing, so a failed write is not tried again on every check, only when the
    // record next changes.
    m_savedRecord = m_guard.record();
    const bool saved = m_savedRecord.save();
    // Warns only on the first of a run of failures; a later success clears the flag.
    if (!saved && !m_state->phone.pairingRecordUnsaved) {
        qWarning("The counts of wrong pairing codes could not be saved to %s",
            qUtf8Printable(m_state->phone.pairingRecordLocation));
    }
    // phoneChanged is emitted only when the unsaved flag flips.
    if (saved != !m_state->phone.pairingRecordUnsaved) {
        m_state->phone.pairingRecordUnsaved = !saved;
        emit m_state->phoneChanged();
    }
}

void PhoneLink::showCodeChecks() {
    auto& phone = m_state->phone;
    const auto& record = m_guard.record();
    phone.codeRefusesNewPhones = m_guard.refusesNewPeers();
    phone.pairingRecordUnreadable = record.newPeersUnreadable();
    phone.pairedAddressesUnreadable = record.knownPeersUnreadable();
    emit m_state->phoneChanged();
}

void PhoneLink::dispatch(PhoneConnection* connection, const QJsonObject& request) {
    const auto type = request.value(QStringLiteral("type"));
    if (type == QStringLiteral("pairRequest")) {
        askToPair(connection, request);
        return;
    }
    // Without m_state any request is answered as a wrong code.
    const auto verdict = m_state
        ? checkCode(connection->peer(), request.value(QStringLiteral("code")))
        : PairingGuard::Verdict::wrong;
    if (verdict != PairingGuard::Verdict::right) {
        // An upload's announced bytes are read and dropped after the refusal, so the phone sees
        // the reply rather than a reset.
        const auto unread
            = type == QStringLiteral("upload") ? UploadRequest::announcedBytes(request) : 0;
        connection->reply(failure(verdict == PairingGuard::Verdict::heldBack
                                  ? heldBackReply()
                                  : L(QStringLiteral("Zły kod parowania"))),
            unread);
        return;
    }
    if (type == QStringLiteral("hello")) {
        connection->reply(welcome());
    } else if (type == QStringLiteral("feed")) {
        connection->reply({{QStringLiteral("ok"), true},
            {QStringLiteral("items"), PhonePayloads::feed(*m_state)}});
    } else if (type == QStringLiteral("toggleTask")) {
        toggleTask(connection, request);
    } else if (type == QStringLiteral("upload")) {
        upload(connection, request);
    } else {
        connection->reply(failure(QStringLiteral("nieznane polecenie")));
    }
}

QString PhoneLink::heldBackReply() const {
    const auto reason = m_state->phone.lastHeldBack;
    // Unreadable counts get their own text, since they come from the file, not from wrong tries.
    if (reason == PhoneStatus::HeldBack::addressUnreadable
        || reason == PhoneStatus::HeldBack::newAddressesUnreadable) {
        return L(QStringLiteral("Kod wstrzymany, bo nie udało się odczytać liczników błędnych "
                                "kodów — zobacz kartę Telefon na komputerze"));
    }
    return L(QStringLiteral(
        "Kod wstrzymany po zbyt wielu błędnych próbach — zobacz kartę Telefon na komputerze"));
}

QJsonObject PhoneLink::welcome() const {
    return {
        {QStringLiteral("ok"), true},
        {QStringLiteral("mac"), PhonePayloads::computerName()},
        {QStringLiteral("model"), PhonePayloads::computerModel()},
        {QStringLiteral("topics"), m_state ? PhonePayloads::topics(*m_state) : QJsonArray()},
    };
}

void PhoneLink::toggleTask(PhoneConnection* connection, const QJsonObject& request) {
    const auto itemId = request.value(QStringLiteral("itemId"));
    const auto taskId = request.value(QStringLiteral("taskId"));
    const auto item = itemId.isString() ? m_state->item(itemId.toString()) : std::nullopt;
    if (!item || !taskId.isString()) {
        connection->reply(failure(QStringLiteral("brak zadania")));
        return;
    }
    m_state->toggleDone(taskId.toString(), *item);
    const auto updated = m_state->item(item->id);
    // Read back after toggling, so the reply gives the state the task really ended in.
    const bool done = updated && updated->doneCRs.contains(taskId.toString());
    connection->reply({{QStringLiteral("ok"), true}, {QStringLiteral("done"), done}});
}

void PhoneLink::askToPair(PhoneConnection* connection, const QJsonObject& request) {
    const auto peer = connection->peer();
    // The queue says whether this peer is asked now, waits, or is refused, and may push out
    // another waiting peer, whose connection is refused here.
    const auto outcome = m_pairingQueue.ask(peer, PairingGuard::Clock::now());
    if (outcome.displaced)
        sendAway(m_asking.take(*outcome.displaced).connection);
    if (outcome.turn == PairingQueue::Turn::refused) {
        sendAway(connection);
        return;
    }
    // A phone asking again while it waits keeps its place, with the newer request.
    const auto earlier = m_asking.value(peer).connection;
    m_asking.insert(peer, {connection, cleanDeviceName(request.value(QStringLiteral("device")))});
    // The handler captures the connection so that it can tell this request from a later one from
    // the same peer.
    connect(connection, &PhoneConnection::closed, this,
        [this, peer, connection] { pairingLeft(peer, connection); });
    sendAway(earlier);
    if (outcome.turn == PairingQueue::Turn::now)
        askUser(peer);
}

void PhoneLink::sendAway(PhoneConnection* connection) {
    if (connection)
        connection->reply(failure(L(QStringLiteral("Komputer odrzucił połączenie"))));
}

void PhoneLink::askUser(const QString& peer) {
    // A phone that left before its turn came, unnoticed while the link was busy, is not asked
    // about: the next one is.
    const auto connection = m_asking.value(peer).connection;
    // closePairing then asks the next peer, so this can go down the queue past every peer that has
    // left.
    if (!connection || connection->hasPeerLeft()) {
        closePairing(PairingQueue::Answer::withdrawn);
        return;
    }
    // The answer timer runs only while a prompt is shown.
    m_pairingTimer.start();
    emit pairingAsked(m_asking.value(peer).device, peer);
}

void PhoneLink::pairingLeft(const QString& peer, PhoneConnection* connection) {
    if (m_asking.value(peer).connection != connection)
        return; // a newer request from the peer took its place
    // Withdrawing the peer being asked moves the queue on; a peer still waiting just gives up its
    // place.
    if (m_pairingQueue.asked() == peer) {
        withdrawPairing();
    } else {
        m_pairingQueue.leave(peer, PairingGuard::Clock::now());
        m_asking.remove(peer);
    }
}

// The phone left or nobody answered: the user refused nothing, so no one is held back.
void PhoneLink::withdrawPairing() {
    // Nothing to withdraw once the prompt has been answered or closed.
    if (!m_pairingQueue.asked())
        return;
    emit pairingWithdrawn();
    closePairing(PairingQueue::Answer::withdrawn);
}

void PhoneLink::answerPairing(bool allowed) {
    // An answer arriving after a withdrawal or timeout is ignored, since no peer is being asked
    // any more.
    if (m_pairingQueue.asked())
        closePairing(allowed ? PairingQueue::Answer::allowed : PairingQueue::Answer::refused);
}

void PhoneLink::closePairing(PairingQueue::Answer answer) {
    m_pairingTimer.stop();
    // Read before close, which moves the queue on to the next peer.
    const auto peer = m_pairingQueue.asked().value_or(QString());
    const auto asking = m_asking.take(peer);
    const auto next = m_pairingQueue.close(answer, PairingGuard::Clock::now());
    if (answer == PairingQueue::Answer::allowed) {
        // allow makes the address known; the record is saved, and the status refreshed, only if
        // that changed it.
        m_guard.allow(peer);
        if (keepRecord())
            showCodeChecks();
    }
    if (answer == PairingQueue::Answer::allowed && m_state) {
        setStatus({QStringLiteral("Połączono: {}"), {asking.device}});
        auto reply = welcome();
        // The allowed phone gets the current pairing code in its welcome reply, so its later
        // requests can carry it.
        reply.insert(QStringLiteral("code"), m_state->config.phoneCode.value_or(QString()));
        // No connection is sent anything when the map held none for this peer.
        if (asking.connection)
            asking.connection->reply(reply);
    } else {
        sendAway(asking.connection);
    }
    if (next)
        askUser(*next);
}

QCoro::Task<> PhoneLink::upload(QPointer<PhoneConnection> connection, QJsonObject request) {
    // A QPointer because the upload spans awaits during which the connection can close and delete
    // itself.
    const auto outcome = co_await PhoneUpload::receiveAndImport(*m_state, connection, request);
    // Attention is wanted only for an import that happened while no recording was running.
    if (outcome.imported && !outcome.whileRecording)
        emit attentionWanted();
}
