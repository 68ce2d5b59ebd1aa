#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "google_stand_in.h"
#include "integrations/gmail_api.h"
#include "integrations/keychain.h"
#include "library/paths.h"
#include "processing/pipeline_runner.h"
#include "support/eventually.h"
#include "support/library_fixture.h"
#include "support/stand_in_programs.h"
#include "support/test_home.h"

namespace {

// Appends a blank line and a fixed body to the given headers, giving a complete message.
QByteArray mail(const QByteArray& headers) {
    return headers + "\r\n\r\nDzień dobry,\r\nprzesyłam ofertę.\r\n";
}

// Encodes like Gmail's raw field: base64url with no trailing "=".
QByteArray rawReply(const QByteArray& message) {
    return R"({"id": "x", "raw": ")"
        + message.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        + R"("})";
}

// Mimics a search hit, with an empty date and snippet.
GmailMessage hit(const char* id, const char* subject = "Temat z listy") {
    return {QString::fromLatin1(id), QString::fromUtf8(subject), QStringLiteral("Ola"), QString(),
        QString()};
}

// The subject is an RFC 2047 quoted-printable word, and the tests expect its decoded form as the
// title. The Date header carries a +0200 offset.
const QByteArray kOffer = mail("From: Ola <ola@example.com>\r\nTo: ala@example.com\r\n"
                               "Subject: =?utf-8?q?Oferta_na_=C5=9Bciany?=\r\n"
                               "Date: Wed, 1 May 2024 11:30:00 +0200");

class GmailImportTest : public GmailConnectionTest {
protected:
    void SetUp() override {
        // Run by hand, the tests of this binary share one home.
        for (const auto* folder : {"Vessamoor", "runs", "app"})
            QDir(TestHome::path() + u'/' + QLatin1String(folder)).removeRecursively();
        GmailConnectionTest::SetUp();
        connect();
        google.tokens(R"({"access_token": "tok", "expires_in": 3600})");
        // Project "alpha" has one group, "g-1", which is the default group for imports.
        auto alpha = LibraryFixture::project(QStringLiteral("alpha"), QStringLiteral("Alfa"),
            {LibraryFixture::group(QStringLiteral("g-1"), QStringLiteral("Oferty"))});
        alpha.aiMode = AIMode::claude;
        config = LibraryFixture::configWith({alpha});
        // Processing is a stand-in that notes the step it was asked for; the headers are read
        // by the real script.
        resources = StandInPrograms::standInResources(
            "mkdir -p \"$HOME/runs\"\nprintf '%s' \"$TWF_STEP\" >\"$HOME/runs/$(basename "
            "\"$1\")\"\n"
            + StandInPrograms::finishingScript);
        // Installs the real header extractor. One test later replaces it with a failing one.
        StandInPrograms::installExtractor();
    }

    void TearDown() override {
        if (state) {
            // Processing must finish before the home is torn down, so this waits up to 10 s.
            EXPECT_EVENTUALLY(state->pipelineRunner().runningIds().isEmpty(), 10000);
        }
        GmailConnectionTest::TearDown();
    }

    void start() {
        LibraryFixture::writeConfig(config);
        state = std::make_unique<AppState>();
        state->resources().setPath(resources);
    }

    // Returns the number of items created. Passing nullopt files the item outside any group.
    int import(const QList<GmailMessage>& messages,
        const std::optional<QString>& groupId = QStringLiteral("g-1")) {
        return QCoro::waitFor(state->importGmail(messages, QStringLiteral("alpha"), groupId));
    }

    // Lists folders only, sorted by name.
    QStringList itemFolders() const {
        return QDir(Paths::sessions()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    qsizetype rawRequests(const char* id) const {
        return google.server.requests(QStringLiteral("/gmail/v1/users/me/messages/") + id).size();
    }

    // Tests may edit this before calling start().
    AppConfig config;
    QString resources; // the stand-in resource folder
    std::unique_ptr<AppState> state;
};

// Folder names come from the moment of import, not the mail date. If both items are made in the
// same second, the second folder gets "-2".
TEST_F(GmailImportTest, ChosenMessagesBecomeEmailItemsThatAreProcessed) {
    google.gmail(QStringLiteral("messages/m1"), rawReply(kOffer));
    google.gmail(QStringLiteral("messages/m2"),
        rawReply(mail("From: Jan <jan@example.com>\r\nSubject: Faktura\r\n"
                      "Date: Thu, 2 May 2024 08:00:00 +0000")));
    start();
    const auto second = QDateTime::currentSecsSinceEpoch();
    ASSERT_EQ(import({hit("m1"), hit("m2")}), 2);
    const bool sameSecond = QDateTime::currentSecsSinceEpoch() == second;

    const auto folders = itemFolders();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_TRUE(folders[0].endsWith(QStringLiteral("_alpha")));
    if (sameSecond) {
        EXPECT_EQ(folders[1], folders[0] + QStringLiteral("-2"));
    }
    // With more than one item the page stays on home.
    EXPECT_EQ(state->nav, Nav::home()) << "two items: the page stays";
    ASSERT_EQ(state->sessions.size(), 2);

    const auto first = state->item(folders[0]);
    ASSERT_TRUE(first);
    const auto& meta = first->meta;
    EXPECT_EQ(meta.kind, QStringLiteral("email"));
    EXPECT_EQ(meta.projectId, QStringLiteral("alpha"));
    EXPECT_EQ(meta.projectName, QStringLiteral("Alfa"));
    EXPECT_EQ(meta.groupId, QStringLiteral("g-1"));
    EXPECT_EQ(meta.gmailId, QStringLiteral("m1"));
    EXPECT_EQ(meta.title, QStringLiteral("Oferta na ściany"));
    // The Date of 11:30 at +0200 is stored as 09:30 UTC. The email info keeps the offset in ISO
    // form.
    EXPECT_EQ(meta.startedAt, QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(meta.email,
        (EmailInfo{QStringLiteral("Ola <ola@example.com>"), QStringLiteral("ala@example.com"),
            QStringLiteral("Oferta na ściany"), QStringLiteral("2024-05-01T11:30:00+02:00")}));
    EXPECT_EQ(meta.audioFile, QString());
    EXPECT_TRUE(meta.screens.isEmpty());
    // email.eml holds the raw bytes exactly as served.
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/sessions/%1/email.eml").arg(folders[0])),
        kOffer);
    EXPECT_TRUE(QFileInfo(first->dir + QStringLiteral("/screens")).isDir());
    EXPECT_EQ(state->item(folders[1])->meta.gmailId, QStringLiteral("m2"));

    for (const auto& folder : folders)
        EXPECT_EVENTUALLY_EQ(
            TestHome::readFile(QStringLiteral("runs/") + folder), QByteArray("all"), 10000);
}

// Processing is off and no group is given. A single import opens its item. With no Subject header
// the title falls back to the hit's subject, and email.subject stays empty.
TEST_F(GmailImportTest, OneMessageIsShownAndMissingHeadersFallBack) {
    config.autoAnalyze = false;
    google.gmail(QStringLiteral("messages/m1"),
        rawReply(mail("From: Ola <ola@example.com>\r\nDate: wczoraj")));
    start();
    const auto before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_EQ(import({hit("m1", "Z listy")}, std::nullopt), 1);

    const auto folders = itemFolders();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(state->nav, Nav::item(folders[0]));
    const auto meta = state->item(folders[0])->meta;
    EXPECT_EQ(meta.title, QStringLiteral("Z listy"));
    EXPECT_EQ(meta.groupId, std::nullopt);
    // An unreadable Date gives the moment of import, checked between one second before and now.
    EXPECT_GE(meta.startedAt, before);
    EXPECT_LE(meta.startedAt, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(meta.email);
    EXPECT_EQ(meta.email->from, QStringLiteral("Ola <ola@example.com>"));
    EXPECT_EQ(meta.email->subject, std::nullopt);
    // Without analysis a Claude item waits for it; the script is not started.
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/sessions/%1/status").arg(folders[0])),
        "ready");
    EXPECT_FALSE(QFileInfo::exists(TestHome::path() + QStringLiteral("/runs")));
}

// The m1 item already exists and is skipped without a fetch. The m2 item is only in the trash, so
// m2 is fetched once and imported again even though it was chosen twice. Together with m3 that
// gives two new folders and four in total.
TEST_F(GmailImportTest, MessagesAlreadyInTheLibraryAreSkipped) {
    LibraryFixture::writeItem(QStringLiteral("2024-01-01_100000_alpha"), QStringLiteral("alpha"),
        std::nullopt, QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC),
        [](SessionMeta& meta) { meta.gmailId = QStringLiteral("m1"); });
    LibraryFixture::writeItem(QStringLiteral("2024-01-02_100000_alpha"), QStringLiteral("alpha"),
        std::nullopt, QDateTime(QDate(2024, 1, 2), QTime(10, 0), Qt::UTC), [](SessionMeta& meta) {
            meta.gmailId = QStringLiteral("m2");
            meta.trashed = true;
        });
    for (const auto* id : {"m1", "m2", "m3"})
        google.gmail(QStringLiteral("messages/") + id, rawReply(kOffer));
    start();

    // A message in the trash comes back as a new item; one chosen twice is made once.
    EXPECT_EQ(import({hit("m1"), hit("m2"), hit("m2"), hit("m3")}), 2);
    EXPECT_EQ(rawRequests("m1"), 0);
    EXPECT_EQ(rawRequests("m2"), 1);
    EXPECT_EQ(itemFolders().size(), 4);

    // An import that creates nothing leaves the current page alone.
    state->setNav(Nav::inbox());
    EXPECT_EQ(import({hit("m1"), hit("m2"), hit("m3")}), 0);
    EXPECT_EQ(itemFolders().size(), 4);
    EXPECT_EQ(state->nav, Nav::inbox());
}

// One message answers 404 and one has empty raw text. The third cannot get its record written,
// because the extractor puts a folder where the record goes. None is counted, and no folder,
// session or run remains.
TEST_F(GmailImportTest, AMessageThatCannotBeStoredLeavesNothingBehind) {
    google.gmail(QStringLiteral("messages/gone"), R"({"error": {"message": "Not Found"}})", 404);
    google.gmail(QStringLiteral("messages/empty"), R"({"raw": ""})");
    google.gmail(QStringLiteral("messages/m1"), rawReply(kOffer));
    // The header script leaves a folder where the record goes, so it cannot be written.
    StandInPrograms::installExtractor(
        "import os, sys\nos.mkdir(os.path.join(sys.argv[1], 'session.json'))\n");
    start();

    EXPECT_EQ(import({hit("gone"), hit("empty"), hit("m1")}), 0);
    EXPECT_TRUE(itemFolders().isEmpty());
    EXPECT_TRUE(state->sessions.isEmpty());
    EXPECT_TRUE(state->pipelineRunner().runningIds().isEmpty());
    EXPECT_EQ(state->nav, Nav::home());

    // No library folder to write into: nothing is counted either.
    QDir(Paths::sessions()).removeRecursively();
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions"), "not a folder");
    StandInPrograms::installExtractor({});
    EXPECT_EQ(import({hit("m1")}), 0);
    EXPECT_TRUE(QFileInfo(Paths::sessions()).isFile());
}

// Disconnecting clears the account, emits accountsChanged once, and removes the refresh token and
// label while keeping the client values. The token() call after disconnecting reports notConnected
// without a new request, so the count stays at the single earlier request.
TEST_F(GmailImportTest, DisconnectForgetsTheConnectionButKeepsTheClient) {
    ASSERT_TRUE(Keychain::set(QStringLiteral("ala@example.com"), GmailAPI::accountLabelAccount));
    start();
    EXPECT_EQ(state->integrations.gmailAccount, QStringLiteral("ala@example.com"));
    ASSERT_TRUE(QCoro::waitFor(GmailAPI::token()).value);
    QSignalSpy accounts(state.get(), &AppState::accountsChanged);

    state->disconnectGmail();
    EXPECT_EQ(state->integrations.gmailAccount, std::nullopt);
    EXPECT_EQ(accounts.count(), 1);
    EXPECT_EQ(Keychain::get(GmailAPI::refreshAccount), std::nullopt);
    EXPECT_EQ(Keychain::get(GmailAPI::accountLabelAccount), std::nullopt);
    EXPECT_EQ(Keychain::get(GmailAPI::clientIdAccount), QStringLiteral("client-1"));
    EXPECT_EQ(Keychain::get(GmailAPI::clientSecretAccount), QStringLiteral("secret-1"));
    EXPECT_EQ(QCoro::waitFor(GmailAPI::token()).value, std::unexpected(GmailError::notConnected()))
        << "the cached access token went with the connection";
    EXPECT_EQ(tokenRequests(), 1);
}

} // namespace
