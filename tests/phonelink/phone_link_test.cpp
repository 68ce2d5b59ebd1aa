#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "phone_client.h"
#include "phone_library.h"
#include "process_memory.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

namespace {

using Link = PhoneLibrary;
using PhoneClient::send;
using PhoneClient::sendFrom;
using PhoneClient::Waiting;

QJsonObject ok(QJsonObject rest = {}) {
    rest.insert(QStringLiteral("ok"), true);
    return rest;
}

QJsonObject error(const QString& text) {
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), text}};
}

TEST_F(Link, FramingLimitsCloseWithoutReply) {
    const QByteArray padding(999'999 - 2, ' ');
    struct Case {
        const char* name;
        QByteArray bytes;
        bool replied;
    };
    const QList<Case> cases{
        {"length 0", PhoneClient::rawFrame(0, {}), false},
        {"length 1,000,000", PhoneClient::rawFrame(1'000'000, QByteArray(16, '{')), false},
        {"length 999,999", PhoneClient::rawFrame(999'999, "{" + padding + "}"), true},
        {"prefix only", PhoneClient::rawFrame(20, {}), false},
        {"array", PhoneClient::rawFrame(2, "[]"), false},
        {"not JSON", PhoneClient::rawFrame(5, "hello"), false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // "prefix only" waits for its header timeout: keep it short.
        link->setTimeouts(
            {std::chrono::milliseconds(500), std::chrono::seconds(5), std::chrono::seconds(2)});
        const auto exchange = send(link->port(), item.bytes);
        EXPECT_TRUE(exchange.closed);
        EXPECT_EQ(exchange.reply.has_value(), item.replied);
    }
}

TEST_F(Link, RequestsAndTheirReplies) {
    const auto item = LibraryFixture::writeItem(QStringLiteral("n-1"), QStringLiteral("alfa"));
    LibraryFixture::writeResult(QStringLiteral("n-1"), {QStringLiteral("cr-1")});
    state->reloadSessions();

    struct Case {
        const char* name;
        QJsonObject request;
        QJsonObject reply;
    };
    const QList<Case> cases{
        {"hello without code", {{"type", "hello"}}, error("Zły kod parowania")},
        {"hello with a wrong code", {{"type", "hello"}, {"code", "000000"}},
            error("Zły kod parowania")},
        {"code as a number", {{"type", "hello"}, {"code", 4242}}, error("Zły kod parowania")},
        {"unknown type", withCode({{"type", "ping"}}), error("nieznane polecenie")},
        {"no type", withCode({}), error("nieznane polecenie")},
        {"toggle without task", withCode({{"type", "toggleTask"}, {"itemId", "n-1"}}),
            error("brak zadania")},
        {"toggle on a missing item",
            withCode({{"type", "toggleTask"}, {"itemId", "nope"}, {"taskId", "cr-1"}}),
            error("brak zadania")},
        {"toggle a task", withCode({{"type", "toggleTask"}, {"itemId", "n-1"}, {"taskId", "cr-1"}}),
            ok({{"done", true}})},
        {"toggle it back",
            withCode({{"type", "toggleTask"}, {"itemId", "n-1"}, {"taskId", "cr-1"}}),
            ok({{"done", false}})},
        {"toggle an id the item does not have",
            withCode({{"type", "toggleTask"}, {"itemId", "n-1"}, {"taskId", "other"}}),
            ok({{"done", true}})},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto exchange = send(link->port(), test.request);
        EXPECT_TRUE(exchange.closed);
        EXPECT_EQ(exchange.reply, test.reply);
    }
}

TEST_F(Link, HelloAndFeedCarryTheLibrary) {
    const auto hello = send(link->port(), withCode({{"type", "hello"}}));
    ASSERT_TRUE(hello.reply);
    EXPECT_EQ(hello.reply->value("ok"), true);
    EXPECT_FALSE(hello.reply->value("mac").toString().isEmpty());
    EXPECT_FALSE(hello.reply->value("model").toString().isEmpty());
    EXPECT_EQ(hello.reply->value("topics").toArray().size(), 2);

    LibraryFixture::writeItem(QStringLiteral("n-1"), kInboxId);
    state->reloadSessions();
    const auto feed = send(link->port(), withCode({{"type", "feed"}}));
    ASSERT_TRUE(feed.reply);
    const auto items = feed.reply->value("items").toArray();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toObject().value("topic"), "");
}

// A folder copied in a file manager holds the original's record: the feed lists the two apart,
// and a task ticked on the phone is ticked in the folder of the item it names.
TEST_F(Link, TheFeedAndTheTasksKeepACopiedFolderApart) {
    const auto original = LibraryFixture::writeItem(QStringLiteral("n-1"), QStringLiteral("alfa"));
    LibraryFixture::writeResult(QStringLiteral("n-1"), {QStringLiteral("cr-1")});
    const auto copy = original + QStringLiteral(" (kopia)");
    QDir().mkpath(copy);
    for (const auto* file : {"session.json", "result.json"})
        ASSERT_TRUE(
            QFile::copy(original + u'/' + QLatin1String(file), copy + u'/' + QLatin1String(file)));
    state->reloadSessions();

    const auto feed = send(link->port(), withCode({{"type", "feed"}}));
    ASSERT_TRUE(feed.reply);
    QStringList ids;
    for (const auto& item : feed.reply->value("items").toArray())
        ids.append(item.toObject().value("id").toString());
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"n-1", "n-1 (kopia)"}));

    const auto toggled = send(link->port(),
        withCode({{"type", "toggleTask"}, {"itemId", "n-1 (kopia)"}, {"taskId", "cr-1"}}));
    EXPECT_EQ(toggled.reply, ok({{"done", true}}));
    EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("/state.json")));
    EXPECT_FALSE(QFileInfo::exists(original + QStringLiteral("/state.json")));
    EXPECT_TRUE(state->item(QStringLiteral("n-1 (kopia)"))->doneCRs.contains("cr-1"));
    EXPECT_TRUE(state->item(QStringLiteral("n-1"))->doneCRs.isEmpty());
}

TEST_F(Link, PairingAsksAboutOnePhoneAtATimeWhileTheOthersWait) {
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    Waiting first("127.0.0.1", link->port(),
        {{"type", "pairRequest"}, {"device", "Ala\n\u0007's phone"}, {"code", "wrong"}});
    ASSERT_EVENTUALLY(asked.size() == 1, 5000);
    EXPECT_EQ(asked[0][0].toString(), "Ala's phone");
    EXPECT_EQ(asked[0][1].toString(), "127.0.0.1");
    Waiting second("127.0.0.2", link->port(), {{"type", "pairRequest"}, {"device", "Ola"}});
    ASSERT_EVENTUALLY(link->openConnections() == 2, 5000);
    settleEvents();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(second.answered());

    link->answerPairing(true);
    ASSERT_EVENTUALLY(first.answered(), 5000);
    EXPECT_EQ(first.reply().value("ok"), true);
    EXPECT_EQ(first.reply().value("code"), kCode);
    EXPECT_TRUE(first.reply().contains("topics"));
    EXPECT_EQ(state->phone.status, "Połączono: Ala's phone");
    // Then the one that waited, with its own name and address.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1][0].toString(), "Ola");
    EXPECT_EQ(asked[1][1].toString(), "127.0.0.2");
    link->answerPairing(false);
    ASSERT_EVENTUALLY(second.answered(), 5000);
    EXPECT_EQ(second.reply(), error("Komputer odrzucił połączenie"));
}

// Devices that left while another was asked about, before the link noticed, get no question when
// their turn comes: the next phone still asking does.
TEST_F(Link, ADeviceThatLeftBeforeItsTurnIsNotAskedAbout) {
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    Waiting first("127.0.0.1", link->port(), {{"type", "pairRequest"}, {"device", "Pierwszy"}});
    ASSERT_EVENTUALLY(asked.size() == 1, 5000);
    Waiting second("127.0.0.2", link->port(), {{"type", "pairRequest"}, {"device", "Drugi"}});
    Waiting third("127.0.0.3", link->port(), {{"type", "pairRequest"}, {"device", "Trzeci"}});
    ASSERT_EVENTUALLY(link->openConnections() == 3, 5000);
    settleEvents();
    Waiting fourth("127.0.0.4", link->port(), {{"type", "pairRequest"}, {"device", "Czwarty"}});
    ASSERT_EVENTUALLY(link->openConnections() == 4, 5000);
    settleEvents();
    // Gone from the link's point of view only once it reads their sockets again.
    second.socket->abort();
    third.socket->abort();
    link->answerPairing(false);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1][0].toString(), "Czwarty");
    settleEvents();
    EXPECT_EQ(asked.size(), 2);
}

// A device in the phone's own network keeps a question open and, once the phone waits, asks from
// address after address. The phone gives up its request and asks again later, as a phone does
// when its user taps once more: none of the device's addresses, which began after it, comes
// before it.
TEST_F(Link, ADeviceAskingFromManyAddressesAfterThePhoneDoesNotGetBeforeIt) {
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    const auto deviceAsks = [&](int host) {
        return std::make_unique<Waiting>(QStringLiteral("127.0.0.%1").arg(host), link->port(),
            QJsonObject{{"type", "pairRequest"}, {"device", "X"}});
    };
    auto holding = deviceAsks(100);
    ASSERT_EVENTUALLY(asked.size() == 1, 5000);
    const QJsonObject request{{"type", "pairRequest"}, {"device", "Telefon Ali"}};
    auto first = std::make_unique<Waiting>("127.0.0.9", link->port(), request);
    ASSERT_EVENTUALLY(link->openConnections() == 2, 5000);
    settleEvents();
    std::vector<std::unique_ptr<Waiting>> more;
    const auto answered = [&more] {
        return std::count_if(
            more.begin(), more.end(), [](const auto& request) { return request->answered(); });
    };
    for (int host = 101; host < 111; ++host)
        more.push_back(deviceAsks(host));
    const int found = PairingQueue::kMostPlaces - 2; // room beside the question and the phone
    ASSERT_EVENTUALLY(answered() == 10 - found, 5000);

    first.reset();
    ASSERT_EVENTUALLY(link->openConnections() == 1 + found, 5000);
    more.push_back(deviceAsks(111));
    ASSERT_EVENTUALLY(link->openConnections() == 2 + found, 5000);
    settleEvents();
    Waiting phone("127.0.0.9", link->port(), request);
    // It takes the place of the device's last address.
    ASSERT_EVENTUALLY(more.back()->answered(), 5000);
    EXPECT_EQ(more.back()->reply(), error("Komputer odrzucił połączenie"));
    for (int host = 112; host < 122; ++host)
        more.push_back(deviceAsks(host));
    ASSERT_EVENTUALLY(answered() == 21 - found, 5000);
    EXPECT_FALSE(phone.answered());

    holding.reset(); // the question is withdrawn
    ASSERT_EVENTUALLY(asked.size() == 2, 5000);
    EXPECT_EQ(asked[1][0].toString(), "Telefon Ali");
    EXPECT_EQ(asked[1][1].toString(), "127.0.0.9");
    link->answerPairing(true);
    ASSERT_EVENTUALLY(phone.answered(), 5000);
    EXPECT_EQ(phone.reply().value("code"), kCode);
}

// Two devices of the phone's own network ask again 3 s after each answer, and nobody answers the
// questions: the phone, which waits its turn, is asked about once each device has been asked
// about once, not after them in turn for ever.
TEST_F(Link, DevicesAskingAgainAfterEachAnswerAreAskedAboutAtMostOnceBeforeThePhone) {
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    // Long enough for a device to be back with its next request before the next withdrawal.
    link->setPairingTimeout(std::chrono::seconds(5));
    const QStringList devices{QStringLiteral("127.0.0.100"), QStringLiteral("127.0.0.101")};
    const QString phone = QStringLiteral("127.0.0.9");
    std::vector<std::unique_ptr<PhoneClient::AskingAgain>> askers;
    for (const auto& device : devices) {
        askers.push_back(std::make_unique<PhoneClient::AskingAgain>(
            device, link->port(), std::chrono::seconds(3)));
        ASSERT_EVENTUALLY(link->openConnections() == int(askers.size()), 5000);
    }
    askers.push_back(
        std::make_unique<PhoneClient::AskingAgain>(phone, link->port(), std::chrono::seconds(3)));
    const auto askedAbout = [&] {
        QStringList peers;
        for (const auto& question : asked)
            peers.append(question[1].toString());
        return peers;
    };
    ASSERT_EVENTUALLY(askedAbout().contains(phone), 60000) << askedAbout().join(' ').toStdString();
    const auto beforeThePhone = askedAbout().mid(0, askedAbout().indexOf(phone));
    for (const auto& device : devices)
        EXPECT_LE(beforeThePhone.count(device), 1) << beforeThePhone.join(' ').toStdString();
}

TEST_F(Link, OnlyTheUsersRefusalCoolsDownAndOnlyForThatPhone) {
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    QSignalSpy withdrawn(link.get(), &PhoneLink::pairingWithdrawn);
    link->setPairingTimeout(std::chrono::milliseconds(300));
    // Unanswered: the prompt is withdrawn, and the phone may ask again at once.
    const auto first = send(link->port(), {{"type", "pairRequest"}});
    EXPECT_EQ(first.reply, error("Komputer odrzucił połączenie"));
    EXPECT_EQ(withdrawn.size(), 1);
    link->setPairingTimeout(std::chrono::minutes(5));
    QTcpSocket waiting;
    QByteArray waitingReply;
    QObject::connect(&waiting, &QTcpSocket::readyRead, [&] { waitingReply += waiting.readAll(); });
    waiting.connectToHost(QHostAddress::LocalHost, link->port());
    ASSERT_TRUE(waiting.waitForConnected(3000));
    waiting.write(PhoneClient::frame({{"type", "pairRequest"}}));
    ASSERT_EVENTUALLY(asked.size() == 2, 5000);

    // The user refuses: that phone is not asked about again for a while; another one is.
    link->answerPairing(false);
    ASSERT_EVENTUALLY(waiting.state() == QAbstractSocket::UnconnectedState, 5000);
    EXPECT_EQ(QJsonDocument::fromJson(waitingReply.mid(4)).object(),
        error("Komputer odrzucił połączenie"));
    const auto again = send(link->port(), {{"type", "pairRequest"}, {"device", "X"}});
    EXPECT_EQ(again.reply, error("Komputer odrzucił połączenie"));
    EXPECT_EQ(asked.size(), 2);
    QTcpSocket other;
    other.bind(QHostAddress("127.0.0.2"));
    other.connectToHost(QHostAddress::LocalHost, link->port());
    ASSERT_TRUE(other.waitForConnected(3000));
    other.write(PhoneClient::frame({{"type", "pairRequest"}, {"device", "Y"}}));
    ASSERT_EVENTUALLY(asked.size() == 3, 5000);
    EXPECT_EQ(asked[2][1].toString(), "127.0.0.2");
}

// Four guesses per address from three addresses, under the pause of each: together more than
// new phones may try with the code.
void guessFromThreeAddresses(quint16 port, int firstGuess) {
    int guess = firstGuess;
    for (int address = 2; address <= 4; ++address) {
        for (int i = 0; i < PairingGuard::kFreeAttempts - 1; ++i) {
            const auto code = QStringLiteral("%1").arg(guess++, 6, 10, QLatin1Char('0'));
            sendFrom(QStringLiteral("127.0.0.%1").arg(address), port,
                {{"type", "hello"}, {"code", code}});
        }
    }
}

TEST_F(Link, GuessesFromManyAddressesNeitherFindTheCodeNorKeepThePhoneOut) {
    const auto hello = withCode({{"type", "hello"}});
    const auto heldBack = error(
        "Kod wstrzymany po zbyt wielu błędnych próbach — zobacz kartę Telefon na komputerze");
    ASSERT_EQ(send(link->port(), hello).reply->value("ok"), true); // the user's phone
    guessFromThreeAddresses(link->port(), 1);
    // The last two were not compared: they count as held back, not as wrong.
    EXPECT_EQ(state->phone.wrongCodes, PairingGuard::kWrongCodesFromNewPeers);
    EXPECT_EQ(state->phone.lastWrongCodePeer, "127.0.0.4");
    EXPECT_EQ(state->phone.heldBackCodes, 2);
    EXPECT_TRUE(state->phone.codeRefusesNewPhones);
    // A new phone's right code is not compared either, and is told so.
    EXPECT_EQ(sendFrom("127.0.0.9", link->port(), hello).reply, heldBack);
    EXPECT_EQ(state->phone.heldBackCodes, 3);
    EXPECT_EQ(state->phone.lastHeldBackPeer, "127.0.0.9");
    EXPECT_EQ(state->phone.lastHeldBack, PhoneStatus::HeldBack::newAddressesSpent);
    EXPECT_FALSE(state->phone.heldBackUntil);
    EXPECT_EQ(send(link->port(), hello).reply->value("ok"), true);

    // Starting again changes nothing of that.
    link = std::make_unique<PhoneLink>();
    link->start(*state);
    EXPECT_TRUE(state->phone.codeRefusesNewPhones);
    EXPECT_EQ(sendFrom("127.0.0.9", link->port(), hello).reply, heldBack);
    EXPECT_EQ(send(link->port(), hello).reply->value("ok"), true);

    // A new code from the settings page lets new phones pair again, until the guessing spends
    // it too; then a new phone pairs by asking, and connects with the code from then on.
    const QString replacement = QStringLiteral("562011");
    state->updateConfig([&](AppConfig& config) { config.phoneCode = replacement; });
    EXPECT_FALSE(state->phone.codeRefusesNewPhones);
    EXPECT_EQ(state->phone.wrongCodes, 0);
    EXPECT_EQ(state->phone.heldBackCodes, 0);
    const auto reply
        = sendFrom("127.0.0.9", link->port(), {{"type", "hello"}, {"code", replacement}}).reply;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("ok"), true);

    guessFromThreeAddresses(link->port(), 100);
    EXPECT_TRUE(state->phone.codeRefusesNewPhones);
    const QJsonObject newHello{{"type", "hello"}, {"code", replacement}};
    EXPECT_EQ(sendFrom("127.0.0.10", link->port(), newHello).reply, heldBack);
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    Waiting asking("127.0.0.10", link->port(), {{"type", "pairRequest"}});
    ASSERT_EVENTUALLY(asked.size() == 1, 5000);
    link->answerPairing(true);
    ASSERT_EVENTUALLY(asking.answered(), 5000);
    EXPECT_EQ(asking.reply().value("code"), replacement);
    guessFromThreeAddresses(link->port(), 200);
    EXPECT_EQ(sendFrom("127.0.0.10", link->port(), newHello).reply->value("ok"), true);
    EXPECT_EQ(sendFrom("127.0.0.9", link->port(), newHello).reply->value("ok"), true);

    const InterfaceLanguage english("en");
    EXPECT_EQ(sendFrom("127.0.0.11", link->port(), newHello).reply,
        error("Code held back after too many wrong attempts — see the Phone tab on the computer"));
}

// Two phones in ordinary use: one types wrong codes, then the user makes a new code and updates
// only one phone, while the other keeps polling with the old code through several starts of the
// application. Nobody is locked out, and the tab names the phone that still has the old code.
TEST_F(Link, TwoPhonesAnOldCodeAndRestartsLockNoOneOut) {
    const auto helloWith = [](const QString& code) {
        return QJsonObject{{"type", "hello"}, {"code", code}};
    };
    const auto okFrom = [&](const char* phone, const QString& code) {
        const auto reply = sendFrom(phone, link->port(), helloWith(code)).reply;
        return reply && reply->value("ok") == true;
    };
    const auto restart = [&] {
        link = std::make_unique<PhoneLink>();
        link->start(*state);
    };
    ASSERT_TRUE(okFrom("127.0.0.2", kCode));
    ASSERT_TRUE(okFrom("127.0.0.3", kCode));
    for (int i = 0; i < PairingGuard::kWrongCodesPerKnownPeer; ++i)
        okFrom("127.0.0.2", QStringLiteral("1%1").arg(i, 5, 10, QLatin1Char('0')));
    restart();
    EXPECT_TRUE(okFrom("127.0.0.3", kCode));
    EXPECT_TRUE(okFrom("127.0.0.4", kCode));
    EXPECT_TRUE(okFrom("127.0.0.4", kCode));
    EXPECT_FALSE(okFrom("127.0.0.2", kCode)); // its own allowance is spent, and stays so
    EXPECT_EQ(state->phone.lastHeldBack, PhoneStatus::HeldBack::addressSpent);

    const QString replacement = QStringLiteral("562011");
    state->updateConfig([&](AppConfig& config) { config.phoneCode = replacement; });
    EXPECT_TRUE(okFrom("127.0.0.2", replacement));
    for (int start = 0; start < 6; ++start) {
        restart();
        EXPECT_FALSE(okFrom("127.0.0.3", kCode));
        EXPECT_TRUE(okFrom("127.0.0.2", replacement));
    }
    EXPECT_EQ(state->phone.wrongCodes, 6);
    EXPECT_EQ(state->phone.lastWrongCodePeer, "127.0.0.3");
    EXPECT_EQ(state->phone.heldBackCodes, 0);
    EXPECT_TRUE(okFrom("127.0.0.3", replacement));
    EXPECT_TRUE(okFrom("127.0.0.4", replacement));
}

// An address whose allowance is spent is told so while it is also paused: its code stays held
// back after the pause, so "may try again at" would not be true. For a paired address and for one
// that has not used the code, in both languages.
TEST_F(Link, ASpentAllowanceIsToldEvenWhileThePauseLasts) {
    struct Case {
        const char* name;
        QStringList guessers; // each sends five wrong codes, in turn; the last is paused
        PhoneStatus::HeldBack reason;
        const char* polish;
        const char* english;
    };
    const QList<Case> cases{
        {"a paired address", {"127.0.0.2"}, PhoneStatus::HeldBack::addressSpent,
            "z tego adresu przyszło za dużo błędnych kodów",
            "too many wrong codes came from that address"},
        {"an address that has not used the code", {"127.0.0.3", "127.0.0.4"},
            PhoneStatus::HeldBack::newAddressesSpent,
            "z adresów, które jeszcze nie użyły tego kodu, przyszło już za dużo",
            "too many wrong codes have come from addresses that haven't used this code yet"},
    };
    const auto hello = [](const QString& code) {
        return QJsonObject{{"type", "hello"}, {"code", code}};
    };
    int guess = 100'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto code = QStringLiteral("5620%1").arg(guess % 100, 2, 10, QLatin1Char('0'));
        state->updateConfig([&](AppConfig& config) { config.phoneCode = code; });
        ASSERT_EQ(sendFrom("127.0.0.2", link->port(), hello(code)).reply->value("ok"), true);
        for (const auto& guesser : c.guessers) {
            for (int i = 0; i < PairingGuard::kFreeAttempts; ++i)
                sendFrom(guesser, link->port(), hello(QString::number(guess++)));
        }
        const auto& peer = c.guessers.back();
        EXPECT_EQ(sendFrom(peer, link->port(), hello(code)).reply->value("ok"), false);
        EXPECT_EQ(state->phone.lastHeldBackPeer, peer);
        EXPECT_EQ(state->phone.lastHeldBack, c.reason);
        EXPECT_FALSE(state->phone.heldBackUntil);
        for (const auto& [language, line, text, again] :
            {std::tuple("pl", "Wstrzymane kody parowania", c.polish, "znowu o"),
                std::tuple("en", "Pairing codes held back", c.english, "try again")}) {
            const InterfaceLanguage shown(language);
            const auto heldBack = tabTexts().filter(line);
            ASSERT_EQ(heldBack.size(), 1) << language;
            EXPECT_TRUE(heldBack[0].contains(text)) << heldBack[0].toStdString();
            EXPECT_FALSE(heldBack[0].contains(again)) << heldBack[0].toStdString();
        }
    }
}

TEST_F(Link, APeerFloodingAWaitingPairingIsCutOff) {
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    QSignalSpy withdrawn(link.get(), &PhoneLink::pairingWithdrawn);
    // Another process sends the request and, once the prompt is open, 64 MB more.
    TestHome::writeFile(QStringLiteral("frame"), PhoneClient::frame({{"type", "pairRequest"}}));
    QProcess flood;
    flood.setWorkingDirectory(TestHome::path());
    flood.start(QStringLiteral("bash"),
        {QStringLiteral("-c"),
            QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; cat frame >&3; "
                           "while [ ! -e go ]; do sleep 0.05; done; head -c 64M /dev/zero >&3")
                .arg(link->port())});
    ASSERT_EVENTUALLY(asked.size() == 1, 10000);
    const auto before = ProcessMemory::now();
    TestHome::writeFile(QStringLiteral("go"), {});
    ASSERT_EVENTUALLY(flood.state() == QProcess::NotRunning, 30000);
    const bool sentAll = flood.exitStatus() == QProcess::NormalExit && flood.exitCode() == 0;
    EXPECT_FALSE(sentAll) << "the link read all of it";
    EXPECT_LT(ProcessMemory::now() - before, 16 * 1024 * 1024);
    EXPECT_EVENTUALLY(withdrawn.size() == 1, 5000);
}

TEST_F(Link, APeerLeavingAWaitingPairingWithdrawsThePrompt) {
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    QSignalSpy withdrawn(link.get(), &PhoneLink::pairingWithdrawn);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, link->port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write(PhoneClient::frame({{"type", "pairRequest"}}));
    ASSERT_EVENTUALLY(asked.size() == 1, 5000);
    socket.disconnectFromHost();
    ASSERT_EVENTUALLY(withdrawn.size() == 1, 5000);
    // Leaving is no refusal: the phone may ask again at once.
    QTcpSocket again;
    again.connectToHost(QHostAddress::LocalHost, link->port());
    ASSERT_TRUE(again.waitForConnected(3000));
    again.write(PhoneClient::frame({{"type", "pairRequest"}}));
    EXPECT_EVENTUALLY(asked.size() == 2, 5000);
}

TEST_F(Link, BytesAfterARequestCloseWithoutReply) {
    const auto exchange
        = send(link->port(), PhoneClient::frame(withCode({{"type", "hello"}})) + "x");
    EXPECT_TRUE(exchange.closed);
    EXPECT_FALSE(exchange.reply);
}

TEST_F(Link, WithoutTheAvahiDaemonTheStatusSaysThePhoneCannotFindTheComputer) {
    // The tests have no system bus, so no daemon answers.
    EXPECT_EQ(state->phone.status,
        "Bez usługi Avahi (avahi-daemon) iPhone nie znajdzie tego komputera w sieci");
}

} // namespace

namespace {

TEST_F(Link, IdleConnectionsFromAFewAddressesDoNotKeepAPhoneOut) {
    // No time runs out here: only the room the link makes decides.
    link->setTimeouts({std::chrono::minutes(5), std::chrono::minutes(5), std::chrono::minutes(5)});
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    // The oldest connection is busy with a request: a pairing prompt waiting for the user.
    const auto pairing = PhoneClient::connectFrom(QHostAddress("127.0.2.2"), link->port());
    ASSERT_TRUE(pairing);
    QByteArray pairingReply;
    QObject::connect(
        pairing.get(), &QTcpSocket::readyRead, [&] { pairingReply += pairing->readAll(); });
    pairing->write(PhoneClient::frame({{"type", "pairRequest"}}));
    ASSERT_EVENTUALLY(asked.size() == 1, 5000);
    // Then every place taken by four addresses, each of a network of its own: connections that
    // stay silent, stop inside the length prefix, or had their upload refused and never send the
    // bytes it announced.
    const auto refusedUpload = PhoneClient::frame(
        {{"type", "upload"}, {"code", "999999"}, {"size", 1'000'000}, {"name", "a.m4a"}});
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < ConnectionSlots::kMost - 1; ++i) {
        const auto address = QStringLiteral("127.0.%1.2").arg(2 + (i + 1) / 8);
        auto socket = PhoneClient::connectFrom(QHostAddress(address), link->port());
        ASSERT_TRUE(socket);
        if (i % 3 == 1)
            socket->write(QByteArray(3, '\0'));
        else if (i % 3 == 2)
            socket->write(refusedUpload);
        idle.push_back(std::move(socket));
    }
    ASSERT_EVENTUALLY(link->openConnections() == ConnectionSlots::kMost, 5000);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto hello = send(link->port(), withCode({{"type", "hello"}}));
        ASSERT_TRUE(hello.reply);
        EXPECT_EQ(hello.reply->value("ok"), true);
    }
    // An address past its share pushes out its own oldest waiting connection.
    const auto more = PhoneClient::connectFrom(QHostAddress("127.0.5.2"), link->port());
    ASSERT_TRUE(more);
    EXPECT_EVENTUALLY(idle[23]->state() == QAbstractSocket::UnconnectedState, 5000);

    // The request in progress kept its place.
    link->answerPairing(true);
    ASSERT_EVENTUALLY(pairing->state() == QAbstractSocket::UnconnectedState, 5000);
    EXPECT_EQ(QJsonDocument::fromJson(pairingReply.mid(4)).object().value("ok"), true);
}

} // namespace
