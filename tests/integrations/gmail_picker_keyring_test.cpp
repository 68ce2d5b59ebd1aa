/*
 * Exercises the Gmail message picker and the sheet around it against a local HTTP server that
 * answers the token and Gmail routes, with credentials held in the keychain. The picker fixture
 * connects, stores an account label, serves a three-message inbox and writes one library item
 * already linked to the first message, so pinning and ticking can be checked against it. The
 * connect fixture starts without an account and scripts a consent answer and a token reply
 * instead. Tests drive the picker's coroutines with QCoro::waitFor or the widgets with QTest, then
 * read back the queries sent, the server's requests, keychain entries and on-screen text in both
 * interface languages.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include "appstate/app_state.h"
#include "google_stand_in.h"
#include "integrations/gmail_connection.h"
#include "integrations/gmail_picker.h"
#include "integrations/keychain.h"
#include "integrations/views/gmail_connect_step.h"
#include "integrations/views/gmail_picker_sheet.h"
#include "look/ghost_button.h"
#include "look/menu_button.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"

using namespace LibraryFixture;

namespace {

// Project id shared by the config, the library item and every picker the tests create.
const QString kProject = QStringLiteral("alpha");

// One inbox message in the shape the test server returns it; the fields point at string literals,
// so a Mail is only ever built from constants.
struct Mail {
    const char* id;
    const char* subject;
    const char* from;
    const char* snippet;
};

// Three messages covering distinct cases: a plain one, one whose subject carries markup and whose
// snippet is long, and one with an empty subject and snippet, which the picker must show with its
// placeholder subject.
const QList<Mail> kInbox{
    {"m1", "Oferta na ściany", "Ola <ola@example.com>", "Dzień dobry, przesyłam ofertę."},
    {"m2", "<b>Faktura</b> 3/2024", "Biuro <biuro@example.com>",
        "W załączniku faktura za marzec. Proszę o potwierdzenie odbioru i informację, czy "
        "kwota się zgadza, bo w zeszłym miesiącu była korekta o dwie pozycje z listy."},
    {"m3", "", "Jan <jan@example.com>", ""},
};

// Builds the JSON body of a single-message request: the id, the snippet and a payload whose
// Subject and From headers are where the picker reads the subject and sender.
QByteArray metadata(const Mail& mail) {
    nlohmann::json headers = nlohmann::json::array();
    headers.push_back({{"name", "Subject"}, {"value", mail.subject}});
    headers.push_back({{"name", "From"}, {"value", mail.from}});
    return QByteArray::fromStdString(nlohmann::json(
        {{"id", mail.id}, {"snippet", mail.snippet}, {"payload", {{"headers", headers}}}})
                                         .dump());
}

// Builds the JSON body of a list request, which carries only ids; the picker then fetches each
// listed message's metadata from its own route.
QByteArray listOf(const QStringList& ids) {
    nlohmann::json messages = nlohmann::json::array();
    for (const auto& id : ids)
        messages.push_back({{"id", id.toStdString()}});
    return QByteArray::fromStdString(nlohmann::json({{"messages", messages}}).dump());
}

// Keeps the order of the results, so comparisons with a QStringList check the order the picker
// shows as well as the ids.
QStringList idsOf(const QList<GmailMessage>& messages) {
    QStringList ids;
    for (const auto& message : messages)
        ids.append(message.id);
    return ids;
}

class GmailPickerTest : public GmailConnectionTest {
protected:
    // The library item linked to m1 is written before the AppState is constructed, so the state
    // loads it and the picker sees m1 as pinned from the start.
    void SetUp() override {
        Snapshot::useTheme();
        GmailConnectionTest::SetUp();
        connect();
        Keychain::set(QStringLiteral("ala@example.com"), GmailAPI::accountLabelAccount);
        // An access token valid for an hour, so one token request serves every Gmail request in a
        // test.
        google.tokens(R"({"access_token": "tok", "expires_in": 3600})");
        serveInbox();
        for (const auto& mail : kInbox)
            google.gmail(QStringLiteral("messages/") + QLatin1String(mail.id), metadata(mail));
        // The third argument of the second group makes it a child of g-1, which is why the targets
        // test expects the path "Alfa / Oferty / Marzec".
        auto alpha = project(kProject, QStringLiteral("Alfa"),
            {group(QStringLiteral("g-1"), QStringLiteral("Oferty")),
                group(QStringLiteral("g-2"), QStringLiteral("Marzec"), QStringLiteral("g-1"))});
        writeConfig(configWith({alpha}));
        // The first message is in the library already.
        writeItem(QStringLiteral("2024-05-01_090000_alpha"), kProject, std::nullopt,
            QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC),
            [](SessionMeta& meta) { meta.gmailId = QStringLiteral("m1"); });
        state = std::make_unique<AppState>();
        picker = GmailPicker::create(*state, kProject);
    }

    // The inbox lists all three; a search for Biuro only the second.
    void serveInbox() {
        // Records every decoded q parameter in queries; only in:inbox and from:biuro get hits, the
        // latter after listDelayMs, and any other query gets an empty list.
        google.server.route("GET", QStringLiteral("/gmail/v1/users/me/messages"),
            [this](const LocalHttpServer::Request& request) -> LocalHttpServer::Response {
                const auto query
                    = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
                queries.append(query);
                if (query == u"in:inbox")
                    return {200, listOf({"m1", "m2", "m3"})};
                if (query == u"from:biuro")
                    return {200, listOf({"m2"}), {}, {}, listDelayMs};
                return {200, listOf({})};
            });
    }
    // Blocks until the search coroutine has finished, so the next line sees its results or error.
    void search(const QString& query) { QCoro::waitFor(picker->search(query)); }
    // The messages whose whole text was asked for.
    QStringList rawRequests() const {
        QStringList ids;
        for (const auto& request : google.server.requests())
            if (request.query.queryItemValue(QStringLiteral("format")) == u"raw")
                ids.append(request.path.section(u'/', -1));
        return ids;
    }

    QStringList queries;
    // Zero by default; the overlap test raises it so the from:biuro reply arrives after a later
    // search.
    int listDelayMs = 0;
    std::unique_ptr<AppState> state;
    std::shared_ptr<GmailPicker> picker;
};

TEST_F(GmailPickerTest, OpensOnTheInboxAndMarksWhatIsPinned) {
    // begin() starts the first search without awaiting it, so the test polls busy() until the
    // inbox has been listed.
    picker->begin();
    EXPECT_EVENTUALLY(!picker->busy(), 5000);
    EXPECT_EQ(queries, QStringList{QStringLiteral("in:inbox")});
    EXPECT_EQ(google.server.requests(QStringLiteral("/gmail/v1/users/me/messages"))
                  .first()
                  .query.queryItemValue(QStringLiteral("maxResults")),
        QStringLiteral("25"));
    EXPECT_EQ(idsOf(picker->results()), (QStringList{"m1", "m2", "m3"}));
    // m3's empty subject is replaced by the picker's placeholder.
    EXPECT_EQ(picker->results()[2].subject, QStringLiteral("(bez tematu)"));
    EXPECT_TRUE(picker->isPinned(QStringLiteral("m1")));
    EXPECT_TRUE(picker->isTicked(QStringLiteral("m1")));
    // Ticking a pinned message is ignored for the selection, though isTicked already reports it as
    // ticked.
    picker->setTicked(QStringLiteral("m1"), true);
    EXPECT_TRUE(picker->selected().isEmpty()) << "a pinned message is never selected";
    // A second begin() with results already present sends no query, as the message on the next
    // check says.
    picker->begin();
    EXPECT_EQ(queries.size(), 1) << "results on screen are not searched again";

    // Trashing the only item linked to m1 unpins it at once, without a new search.
    state->trashItem(*state->item(QStringLiteral("2024-05-01_090000_alpha")));
    EXPECT_FALSE(picker->isPinned(QStringLiteral("m1"))) << "a trashed item frees its message";
}

TEST_F(GmailPickerTest, SearchesTheQueryAsTyped) {
    // The empty query falls back to the inbox, while a query of spaces is sent untrimmed; the last
    // case leaves only m2 as a result.
    const QList<std::pair<QString, QString>> cases{
        {QString(), QStringLiteral("in:inbox")},
        {QStringLiteral("   "), QStringLiteral("   ")},
        {QStringLiteral("from:biuro"), QStringLiteral("from:biuro")},
    };
    for (const auto& [typed, sent] : cases) {
        search(typed);
        EXPECT_EQ(queries.last(), sent) << typed.toStdString();
    }
    EXPECT_EQ(idsOf(picker->results()), QStringList{QStringLiteral("m2")});
}

TEST_F(GmailPickerTest, TicksSurviveSearchesButOnlyListedMessagesArePinned) {
    // Ticks are set on the full inbox, then the search narrows the results to m2, leaving m3
    // ticked but off the screen.
    search(QString());
    picker->setTicked(QStringLiteral("m2"), true);
    picker->setTicked(QStringLiteral("m3"), true);
    search(QStringLiteral("from:biuro"));
    EXPECT_EQ(picker->selected().size(), 2) << "the hidden tick still counts";
    // Pins into the nested group rather than the project itself.
    picker->setGroupId(QStringLiteral("g-2"));

    QSignalSpy pinned(picker.get(), &GmailPicker::pinned);
    QCoro::waitFor(picker->pin());
    EXPECT_EQ(pinned.size(), 1);
    EXPECT_FALSE(picker->importing());
    // Only m2 is fetched in full: m3 stays ticked and counted in selected(), yet it is not among
    // the listed results, so it is not pinned.
    EXPECT_EQ(rawRequests(), QStringList{QStringLiteral("m2")});
}

TEST_F(GmailPickerTest, AFailedSearchKeepsTheResultsAndTheLaterSearchWins) {
    search(QString());
    // Replaces the list route so every later search fails with a Gmail error body.
    google.server.route("GET", QStringLiteral("/gmail/v1/users/me/messages"),
        {500, R"({"error": {"code": 500, "message": "Backend Error"}})"});
    search(QStringLiteral("cokolwiek"));
    // The error text joins the prefix, the status code and the server's message, e.g. 500 and
    // "Backend Error".
    EXPECT_EQ(picker->error(), QStringLiteral("Gmail API: 500 Backend Error"));
    EXPECT_EQ(picker->results().size(), 3);
}

TEST_F(GmailPickerTest, OfOverlappingSearchesTheLaterOneWins) {
    // The from:biuro reply now takes 400 ms, so the inbox search started after it finishes first.
    listDelayMs = 400;
    auto slow = picker->search(QStringLiteral("from:biuro"));
    search(QString());
    // busy() follows the latest search, so it is already false while the slow one is still
    // pending.
    EXPECT_FALSE(picker->busy());
    QCoro::waitFor(slow);
    // The slow search finishing last does not replace the later search's inbox results.
    EXPECT_EQ(idsOf(picker->results()), (QStringList{"m1", "m2", "m3"}));
    EXPECT_FALSE(picker->busy());
}

TEST_F(GmailPickerTest, TargetsAreTheTopicAndEveryGroupByPath) {
    // The topic itself comes first with no group id and the project name; each group follows with
    // its ancestors' names joined by " / ".
    const QList<GmailPicker::Target> expected{{std::nullopt, QStringLiteral("Alfa")},
        {QStringLiteral("g-1"), QStringLiteral("Alfa / Oferty")},
        {QStringLiteral("g-2"), QStringLiteral("Alfa / Oferty / Marzec")}};
    EXPECT_EQ(picker->targets(), expected);
    const QList<GmailPicker::Target> unknown{{std::nullopt, QStringLiteral("temat")}};
    // For a project missing from the config, the only target is the topic under a fallback label.
    EXPECT_EQ(GmailPicker::create(*state, QStringLiteral("zniknal"))->targets(), unknown);
}

class GmailConnectTest : public GmailConnectionTest {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        GmailConnectionTest::SetUp();
        writeConfig(configWith({project(kProject, QStringLiteral("Alfa"))}));
        state = std::make_unique<AppState>();
        // The browser's consent answer carries an authorization code, and the token reply below
        // adds a refresh token, so sign-in can complete.
        google.consent({{QStringLiteral("code"), QStringLiteral("4/0Ab")}});
        google.tokens(R"({"access_token": "acc", "refresh_token": "ref", "expires_in": 3599})");
    }
    // Each call creates a fresh connection over the same state and the server's browser, so state
    // left in one connection cannot leak into the next.
    std::shared_ptr<GmailConnection> connection() {
        return GmailConnection::create(*state, google.browser());
    }
    std::unique_ptr<AppState> state;
};

TEST_F(GmailConnectTest, StoresTheClientTokensAndAccount) {
    struct Case {
        const char* name;
        int profileStatus;
        QString label;
    };
    // The profile route either answers with the address or fails with 500; in the second case the
    // label falls back to "Gmail".
    for (const auto& c : {Case{"address read", 200, QStringLiteral("ola@example.com")},
             Case{"address unreadable", 500, QStringLiteral("Gmail")}}) {
        SCOPED_TRACE(c.name);
        // Each case starts disconnected, so the second case does not inherit the first one's
        // account.
        state->disconnectGmail();
        google.gmail(
            QStringLiteral("profile"), R"({"emailAddress": "ola@example.com"})", c.profileStatus);
        // Counted before sign-in so the token check below is relative to this case and not to the
        // whole loop.
        const auto before = google.server.requests(QStringLiteral("/token")).size();
        auto step = connection();
        QSignalSpy connected(step.get(), &GmailConnection::connected);
        // The surrounding whitespace and newline are expected to be trimmed before the client id
        // and secret are stored.
        QCoro::waitFor(step->signIn(QStringLiteral(" client-7\n"), QStringLiteral("sekret ")));
        EXPECT_EQ(step->error(), std::nullopt);
        EXPECT_EQ(connected.size(), 1);
        EXPECT_EQ(Keychain::get(GmailAPI::clientIdAccount), QStringLiteral("client-7"));
        EXPECT_EQ(Keychain::get(GmailAPI::clientSecretAccount), QStringLiteral("sekret"));
        EXPECT_EQ(Keychain::get(GmailAPI::refreshAccount), QStringLiteral("ref"));
        EXPECT_EQ(Keychain::get(GmailAPI::accountLabelAccount), c.label);
        EXPECT_EQ(state->integrations.gmailAccount, c.label);
        EXPECT_EQ(google.server.requests(QStringLiteral("/token")).size(), before + 1)
            << "the sign-in's access token serves the profile request";
        EXPECT_EQ(google.server.requests(QStringLiteral("/gmail/v1/users/me/profile"))
                      .last()
                      .header("Authorization"),
            QByteArray("Bearer acc"));
    }
    // After the loop the last case's connection remains, yet the stored client id is read by a new
    // connection.
    EXPECT_EQ(connection()->storedClientId(), QStringLiteral("client-7"))
        << "kept after a disconnect for the next connection";
}

TEST_F(GmailConnectTest, ARefusedSignInStoresNothing) {
    // The consent answer is an error instead of a code, so sign-in stops before any token request.
    google.consent({{QStringLiteral("error"), QStringLiteral("access_denied")}});
    auto step = connection();
    QCoro::waitFor(step->signIn(QStringLiteral("client-7"), QStringLiteral("sekret")));
    EXPECT_EQ(step->error(), QStringLiteral("Logowanie Google: access_denied"));
    EXPECT_FALSE(step->busy());
    EXPECT_FALSE(Keychain::get(GmailAPI::clientIdAccount).has_value());
    EXPECT_FALSE(state->integrations.gmailAccount.has_value());
}

// The connect step follows a change of the interface language with what was typed into it, and
// the sign-in started from it goes on.
TEST_F(GmailConnectTest, TheConnectStepFollowsTheInterfaceLanguage) {
    // Profile and an empty message list let the picker face appear once the sign-in started below
    // completes.
    google.gmail(QStringLiteral("profile"), R"({"emailAddress": "ola@example.com"})");
    google.gmail(QStringLiteral("messages"), listOf({}));
    GmailPickerSheet sheet(
        *state, kProject, [] {}, google.browser());
    ASSERT_NE(sheet.connectStep(), nullptr);
    QTest::keyClicks(sheet.connectStep()->clientIdField(), QStringLiteral("client-7"));
    QTest::keyClicks(sheet.connectStep()->secretField(), QStringLiteral("sekret"));
    // English first and Polish second; each switch must keep the text typed into both fields.
    for (const bool polish : {false, true}) {
        SCOPED_TRACE(polish ? "Polish" : "English");
        chooseInterfaceLanguage(*state, polish);
        const auto* step = sheet.connectStep();
        ASSERT_TRUE(step);
        const auto texts = step->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(), [&](const QLabel* label) {
            return label->text() == said(polish, "Połącz z Gmailem", "Connect Gmail");
        }));
        EXPECT_EQ(step->cancelButton()->title(), said(polish, "Anuluj", "Cancel"));
        EXPECT_EQ(step->signInButton()->title(),
            said(polish, "Zaloguj przez Google", "Sign in with Google"));
        EXPECT_EQ(step->clientIdField()->text(), QStringLiteral("client-7"));
        EXPECT_EQ(step->secretField()->text(), QStringLiteral("sekret"));
    }
    QTest::mouseClick(sheet.connectStep()->signInButton(), Qt::LeftButton);
    // The sign-in is awaiting the browser's answer when the language changes below.
    ASSERT_TRUE(sheet.connectStep()->connection().busy());
    // Switched while the browser's answer is awaited.
    state->updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("en"); });
    // The face appearing and the stored client id show the sign-in carried on through the rebuild
    // of the connect step.
    EXPECT_EVENTUALLY(sheet.face() != nullptr, 10000);
    EXPECT_EQ(Keychain::get(GmailAPI::clientIdAccount), QStringLiteral("client-7"));
}

TEST_F(GmailConnectTest, TheSheetConnectsSearchesTicksAndDisconnects) {
    // Credentials left from an earlier connection fill the connect step's fields.
    Keychain::set(QStringLiteral("client-7"), GmailAPI::clientIdAccount);
    Keychain::set(QStringLiteral("sekret"), GmailAPI::clientSecretAccount);
    google.gmail(QStringLiteral("profile"), R"({"emailAddress": "ola@example.com"})");
    google.gmail(QStringLiteral("messages"), listOf({"m2"}));
    google.gmail(QStringLiteral("messages/m2"), metadata(kInbox[1]));
    int closes = 0;
    GmailPickerSheet sheet(
        *state, kProject, [&] { ++closes; }, google.browser());
    ASSERT_NE(sheet.connectStep(), nullptr);
    auto* step = sheet.connectStep();
    EXPECT_EQ(step->clientIdField()->text(), QStringLiteral("client-7"));
    EXPECT_EQ(step->secretField()->text(), QStringLiteral("sekret"));
    step->secretField()->clear();
    // Sign-in needs both a client id and a secret; clearing the secret disables the button.
    EXPECT_FALSE(step->signInButton()->isEnabled());
    step->secretField()->setText(QStringLiteral("sekret"));
    QTest::mouseClick(step->signInButton(), Qt::LeftButton);
    // While the browser's answer is awaited, the button's title tells the user to finish the
    // sign-in there.
    EXPECT_EQ(step->signInButton()->title(), QStringLiteral("Czekam na logowanie w przeglądarce…"));

    ASSERT_EVENTUALLY(sheet.face() != nullptr, 10000);
    auto* face = sheet.face();
    ASSERT_EVENTUALLY(face->rows().size() == 1, 5000);
    // The pin button counts the selection; with nothing ticked it shows zero and stays disabled.
    EXPECT_EQ(face->pinButton()->title(), QStringLiteral("Dopnij (0)"));
    EXPECT_FALSE(face->pinButton()->isEnabled());
    // Clicking a row ticks its message, raising the count to one.
    QTest::mouseClick(face->rows().first(), Qt::LeftButton);
    EXPECT_EQ(face->pinButton()->title(), QStringLiteral("Dopnij (1)"));
    // The project has no groups, so the topic is the only target.
    EXPECT_EQ(face->targetPicker()->count(), 1);

    // Keys reach the query field only once the sheet is shown and active.
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    const auto searches
        = google.server.requests(QStringLiteral("/gmail/v1/users/me/messages")).size();
    face->queryField()->setFocus();
    face->queryField()->setText(QStringLiteral("from:biuro"));
    QTest::keyClick(face->queryField(), Qt::Key_Return);
    EXPECT_EVENTUALLY_EQ(
        google.server.requests(QStringLiteral("/gmail/v1/users/me/messages")).size(), searches + 1,
        5000);
    // The pin button would pin on Return if it were the default action; the count of closes stays
    // zero, so the key only searched.
    EXPECT_EQ(closes, 0) << "Return in the search field searches; it does not pin";
    EXPECT_EVENTUALLY(!sheet.picker().busy(), 5000);

    // The account menu's first entry disconnects Gmail.
    face->accountMenu()->entries()->actions().first()->trigger();
    EXPECT_NE(sheet.connectStep(), nullptr) << "disconnecting shows the connect step again";
    QTest::mouseClick(sheet.connectStep()->cancelButton(), Qt::LeftButton);
    // Cancel on the connect step closes the sheet through the callback.
    EXPECT_EQ(closes, 1);
}

// Down leads from the search field into the hits that can be ticked (the one pinned already
// cannot), Space ticks the hit the keyboard is on, which keeps the keyboard while the rows are
// drawn again, and Up leads back to the field.
TEST_F(GmailPickerTest, TheKeysWalkTheHitsAndTickThem) {
    GmailPickerSheet sheet(*state, kProject, [] {});
    ASSERT_EVENTUALLY(sheet.face() && sheet.face()->rows().size() == 3, 5000);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto* field = sheet.face()->queryField();
    field->setFocus(Qt::TabFocusReason);
    // Each hit row carries its message id in a gmailMessageId property; with nothing focused the
    // id is empty.
    const auto onHit = [] {
        const auto* focused = QApplication::focusWidget();
        return focused ? focused->property("gmailMessageId").toString() : QString();
    };
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    // From the field, Down skips the pinned m1 and lands on m2.
    press(Qt::Key_Down);
    EXPECT_EQ(onHit(), u"m2");
    press(Qt::Key_Space);
    EXPECT_EQ(sheet.picker().selected(), QSet<QString>{QStringLiteral("m2")});
    EXPECT_EQ(onHit(), u"m2");
    // The rows drawn again are on the screen before the next key.
    ASSERT_EVENTUALLY(std::ranges::all_of(sheet.face()->rows(), &QWidget::isVisible), 5000);
    press(Qt::Key_Down);
    EXPECT_EQ(onHit(), u"m3");
    // Up from m2 returns to the field, since m1 above it cannot take focus.
    press(Qt::Key_Up);
    EXPECT_EQ(onHit(), u"m2");
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// Open while the interface language changes, in either direction, the sheet speaks the new one
// and keeps what it shows: the results, the ticks and a query typed but not searched yet.
TEST_F(GmailPickerTest, TheSheetFollowsTheInterfaceLanguageAndKeepsWhatItShows) {
    GmailPickerSheet sheet(*state, kProject, [] {});
    ASSERT_EVENTUALLY(sheet.face() && sheet.face()->rows().size() == 3, 5000);
    sheet.picker().setTicked(QStringLiteral("m2"), true);
    // Typed only, not searched: the query must survive the language changes as unsent text.
    QTest::keyClicks(sheet.face()->queryField(), QStringLiteral("faktura"));
    // Counted after the initial inbox search, so any later query sent by the rebuilds would show.
    const auto searches = queries.size();
    for (const bool polish : {false, true}) {
        SCOPED_TRACE(polish ? "Polish" : "English");
        chooseInterfaceLanguage(*state, polish);
        const auto* face = sheet.face();
        ASSERT_TRUE(face);
        EXPECT_EQ(face->closeButton()->title(), said(polish, "Zamknij", "Close"));
        EXPECT_EQ(face->searchButton()->title(), said(polish, "Szukaj", "Search"));
        EXPECT_EQ(face->pinButton()->title(), said(polish, "Dopnij (1)", "Attach (1)"));
        EXPECT_EQ(face->accountMenu()->entries()->actions().first()->text(),
            said(polish, "Rozłącz Gmail", "Disconnect Gmail"));
        EXPECT_TRUE(face->queryField()->placeholderText().startsWith(said(polish, "np.", "e.g.")));
        EXPECT_EQ(face->queryField()->text(), QStringLiteral("faktura"));
        EXPECT_EQ(face->rows().size(), 3);
    }
    EXPECT_EQ(queries.size(), searches) << "nothing is searched again";
    EXPECT_EQ(sheet.picker().selected(), QSet<QString>{QStringLiteral("m2")});
}

TEST_F(GmailPickerTest, Snapshots) {
    Snapshot::Sheet pictures;
    // Each state is made before the language is chosen: a new state applies the configured one.
    Keychain::remove(GmailAPI::accountLabelAccount);
    AppState disconnected;
    for (const char* language : {"pl", "en"}) {
        // Sets the language for this pass only and restores the previous one when it goes out of
        // scope.
        InterfaceLanguage chosen(language);
        {
            GmailPickerSheet sheet(disconnected, kProject, [] {});
            pictures.add(QStringLiteral("%1: connect step").arg(language), &sheet);
        }
        GmailPickerSheet sheet(*state, kProject, [] {});
        EXPECT_EVENTUALLY(sheet.face() && sheet.face()->rows().size() == 3, 5000);
        sheet.picker().setTicked(QStringLiteral("m2"), true);
        pictures.add(QStringLiteral("%1: picker").arg(language), &sheet);
        // Fails the next search so the picture shows the error beside the results kept from the
        // inbox.
        google.server.route("GET", QStringLiteral("/gmail/v1/users/me/messages"),
            {500, R"({"error": {"message": "Backend Error"}})"});
        QCoro::waitFor(sheet.picker().search(QStringLiteral("from:x")));
        pictures.add(QStringLiteral("%1: failed search").arg(language), &sheet);
        // Restores the inbox route so the next language's sheet lists the three messages again.
        serveInbox();
    }
    pictures.save(QStringLiteral("gmail_picker_sheet"));
}

} // namespace
