/*
 * Tests the connections settings page and the per-topic Figma section against the keychain, with
 * fakes standing in for the browser. Each test starts and ends with every account in kAccounts
 * removed, and with a config holding one topic "p" whose figmaURL is an old single-file link.
 * Credentials are written to the keychain before an AppState is made, because a new state picks up
 * the accounts it finds then. The tests check search filtering, connecting and disconnecting from
 * the cards, cancelling the Gmail step while the browser opener still runs, pinning and unpinning
 * files on a topic, and snapshot sheets in Polish and English.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "appstate/app_state.h"
#include "figma_stand_in.h"
#include "integrations/figma_api.h"
#include "integrations/gmail_api.h"
#include "integrations/keychain.h"
#include "integrations/views/connections_view.h"
#include "integrations/views/figma_project_section.h"
#include "integrations/views/figma_token_entry.h"
#include "integrations/views/gmail_connect_step.h"
#include "look/ghost_button.h"
#include "look/link_button.h"
#include "support/browser_stand_in.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"

using namespace LibraryFixture;

namespace {

// Every keychain account the tests can write; SetUp and TearDown remove each, so one test's
// credentials never change what the next one sees.
const QStringList kAccounts{FigmaAPI::tokenAccount, FigmaAPI::accountLabelAccount,
    GmailAPI::clientIdAccount, GmailAPI::clientSecretAccount, GmailAPI::refreshAccount,
    GmailAPI::accountLabelAccount};

class ConnectionsTest : public ::testing::Test {
protected:
    // The topic's old figmaURL is what the topic section later shows as a pinned file with no name
    // of its own.
    void SetUp() override {
        // The theme is set before any widget is built, so the snapshot pictures share one look.
        Snapshot::useTheme();
        for (const auto& account : kAccounts)
            Keychain::remove(account);
        auto topic = project(QStringLiteral("p"), QStringLiteral("Projekt"));
        topic.figmaURL = QStringLiteral("https://www.figma.com/file/LegacyKey/Stary-plik");
        writeConfig(configWith({topic}));
    }
    void TearDown() override {
        for (const auto& account : kAccounts)
            Keychain::remove(account);
    }
    // The names on the cards shown, in order.
    static QStringList shown(const ConnectionsView& page) {
        QStringList ids;
        for (const auto* card : page.cards())
            ids.append(card->objectName());
        return ids;
    }
    // The card's button, absent for a service still to come.
    static GhostButton* buttonOf(const ConnectionsView& page, const QString& id) {
        for (auto* card : page.cards())
            if (card->objectName() == id)
                return card->findChild<GhostButton*>();
        return nullptr;
    }
    // Gathers the text of every label in the cards with that id; an empty list when no card
    // matches.
    static QStringList textsOf(const ConnectionsView& page, const QString& id) {
        QStringList texts;
        for (auto* card : page.cards())
            if (card->objectName() == id)
                for (const auto* label : card->findChildren<QLabel*>())
                    texts.append(label->text());
        return texts;
    }
};

// Matching is a case-insensitive substring of the name: "GIT" finds github, and "mail" finds gmail
// but not outlook. The query is not trimmed, so " mail" matches nothing, and a word in no name
// gives an empty list.
TEST_F(ConnectionsTest, TheSearchFiltersCardsByName) {
    AppState state;
    ConnectionsView page(state);
    const QList<std::pair<QString, QStringList>> cases{
        {QString(), {"figma", "gmail", "outlook", "gdrive", "slack", "jira", "linear", "github"}},
        {QStringLiteral("mail"), {"gmail"}},
        {QStringLiteral("GIT"), {"github"}},
        {QStringLiteral("drive"), {"gdrive"}},
        {QStringLiteral(" mail"), {}},
        {QStringLiteral("kanał"), {}},
    };
    for (const auto& [query, ids] : cases) {
        page.searchField()->setText(query);
        EXPECT_EQ(shown(page), ids) << query.toStdString();
    }
    // With the filter cleared, the six services still to come have no button and show the
    // "Wkrótce" label instead.
    page.searchField()->clear();
    for (const auto* id : {"outlook", "gdrive", "slack", "jira", "linear", "github"}) {
        EXPECT_EQ(buttonOf(page, QString::fromLatin1(id)), nullptr) << id;
        EXPECT_TRUE(textsOf(page, QString::fromLatin1(id)).contains(QStringLiteral("Wkrótce")));
    }
}

TEST_F(ConnectionsTest, CardsConnectAndDisconnect) {
    Keychain::set(QStringLiteral("figd_x"), FigmaAPI::tokenAccount);
    // An empty Figma label still makes the card show as connected, with nothing after the prefix.
    Keychain::set(QString(), FigmaAPI::accountLabelAccount);
    Keychain::set(QStringLiteral("client-7"), GmailAPI::clientIdAccount);
    Keychain::set(QStringLiteral("sekret"), GmailAPI::clientSecretAccount);
    Keychain::set(QStringLiteral("ref"), GmailAPI::refreshAccount);
    Keychain::set(QStringLiteral("ola@example.com"), GmailAPI::accountLabelAccount);
    AppState state;
    ConnectionsView page(state);
    EXPECT_TRUE(textsOf(page, QStringLiteral("figma")).contains(QStringLiteral("Połączono: ")))
        << "an empty label still counts as connected";
    EXPECT_TRUE(textsOf(page, QStringLiteral("gmail"))
                    .contains(QStringLiteral("Połączono: ola@example.com")));

    // The button of a connected card disconnects: the account leaves the state, the token leaves
    // the keychain, and the button's title turns back to connecting.
    QTest::mouseClick(buttonOf(page, QStringLiteral("figma")), Qt::LeftButton);
    EXPECT_FALSE(state.integrations.figmaAccount.has_value());
    EXPECT_FALSE(Keychain::get(FigmaAPI::tokenAccount).has_value());
    EXPECT_EQ(buttonOf(page, QStringLiteral("figma"))->title(), QStringLiteral("Połącz"));

    // Disconnecting Gmail drops only the refresh token; the client id and secret stay, so the next
    // connect step opens already filled in.
    QTest::mouseClick(buttonOf(page, QStringLiteral("gmail")), Qt::LeftButton);
    EXPECT_FALSE(state.integrations.gmailAccount.has_value());
    EXPECT_FALSE(Keychain::get(GmailAPI::refreshAccount).has_value());
    EXPECT_EQ(Keychain::get(GmailAPI::clientIdAccount), QStringLiteral("client-7"));

    QTest::mouseClick(buttonOf(page, QStringLiteral("gmail")), Qt::LeftButton);
    ASSERT_NE(page.gmailSheet(), nullptr);
    auto* step = qobject_cast<GmailConnectStep*>(page.gmailSheet()->content());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->clientIdField()->text(), QStringLiteral("client-7"));
    EXPECT_EQ(step->secretField()->text(), QStringLiteral("sekret"));
    QTest::mouseClick(step->cancelButton(), Qt::LeftButton);
    // The sheet goes away after the click returns, hence waiting for it instead of checking at
    // once.
    EXPECT_EVENTUALLY(page.gmailSheet() == nullptr, 5000);

    // A disconnected Figma card opens a FigmaConnectSheet rather than disconnecting.
    QTest::mouseClick(buttonOf(page, QStringLiteral("figma")), Qt::LeftButton);
    ASSERT_NE(page.figmaSheet(), nullptr);
    EXPECT_NE(qobject_cast<FigmaConnectSheet*>(page.figmaSheet()->content()), nullptr);
    page.figmaSheet()->close();
}

// Cancelling the Gmail step while xdg-open still waits for the browser it started leaves the
// browser open, and its end reaches no step.
TEST_F(ConnectionsTest, CancellingTheGmailStepWhileTheBrowserRunsLeavesItOpen) {
    BrowserStandIn browser(BrowserStandIn::Behaviour::waits);
    AppState state;
    ConnectionsView page(state);
    QTest::mouseClick(buttonOf(page, QStringLiteral("gmail")), Qt::LeftButton);
    ASSERT_NE(page.gmailSheet(), nullptr);
    // A QPointer goes null once the step is deleted, which lets the later check tell that the step
    // was destroyed along with its sheet.
    const QPointer step = qobject_cast<GmailConnectStep*>(page.gmailSheet()->content());
    ASSERT_NE(step, nullptr);
    QTest::mouseClick(step->cloudButton(), Qt::LeftButton);
    // Exactly one opening is awaited, and it must be the Gmail API page.
    ASSERT_TRUE(browser.waitForOpened(1));
    EXPECT_EQ(browser.opened(), QList<QUrl>{GmailConnectStep::gmailApiPage()});
    QTest::mouseClick(step->cancelButton(), Qt::LeftButton);
    EXPECT_EVENTUALLY(page.gmailSheet() == nullptr && step == nullptr, 5000);
    // The opener is let go only after the step is gone, so its end can reach no step; one end must
    // still be recorded.
    browser.release();
    EXPECT_TRUE(browser.waitForEnds(1)) << "xdg-open was killed with the step";
}

// Without a Figma account the section shows the connect notice, lists nothing and hides the add
// button. The block ends both objects before the account label is written below.
TEST_F(ConnectionsTest, TheTopicSectionListsAndUnpinsFiles) {
    {
        AppState state;
        FigmaProjectSection section(state, QStringLiteral("p"));
        EXPECT_EQ(section.notice()->text(),
            QStringLiteral("Najpierw połącz Figmę: Ustawienia → Połączenia."));
        EXPECT_TRUE(section.fileNames().isEmpty()) << "no list without an account";
        EXPECT_FALSE(section.addButton()->isVisibleTo(&section));
    }
    // Only the account label is written, with no token; that is enough for the section to treat
    // Figma as connected.
    Keychain::set(QStringLiteral("ola"), FigmaAPI::accountLabelAccount);
    AppState state;
    FigmaProjectSection section(state, QStringLiteral("p"));
    // The topic's old single-file link appears as a pin under the fallback name, the same one
    // fileName gives a file without a name.
    EXPECT_EQ(section.fileNames(), QStringList{QStringLiteral("Plik z Figmy")})
        << "the legacy link is a pin";
    EXPECT_FALSE(section.notice()->isVisibleTo(&section));
    // A newly linked file goes after the old pin, and the section updates without being built
    // again.
    state.linkFigmaFiles({{QStringLiteral("K2"), QStringLiteral("Nowy")}}, QStringLiteral("p"));
    EXPECT_EQ(section.fileNames(), (QStringList{"Plik z Figmy", "Nowy"}));
    // Index 0 twice: the first call removes the old pin, the list shifts, and the second removes
    // "Nowy".
    section.unpin(0);
    section.unpin(0);
    EXPECT_TRUE(section.fileNames().isEmpty());
    EXPECT_EQ(section.notice()->text(),
        QStringLiteral("Brak przypiętych plików — Vessamoor nic nie pobiera z Figmy."));
    EXPECT_TRUE(section.notice()->isVisibleTo(&section));

    QTest::mouseClick(section.addButton(), Qt::LeftButton);
    ASSERT_NE(section.pickerSheet(), nullptr);
    section.pickerSheet()->close();
}

// Draws each page and section in both languages, disconnected, connected, filtered and emptied,
// into one sheet saved under one name.
TEST_F(ConnectionsTest, Snapshots) {
    Snapshot::Sheet pictures;
    // Each state is made before the language is chosen: a new state applies the configured one.
    AppState disconnected;
    // Written after `disconnected` is made and before `connected`, so only the second state sees
    // both accounts.
    Keychain::set(QStringLiteral("ola@example.com"), GmailAPI::accountLabelAccount);
    Keychain::set(QStringLiteral("ola"), FigmaAPI::accountLabelAccount);
    AppState connected;
    for (const char* language : {"pl", "en"}) {
        InterfaceLanguage chosen(language);
        {
            ConnectionsView page(disconnected);
            page.resize(760, 560);
            pictures.add(QStringLiteral("%1: page").arg(language), &page);
            FigmaProjectSection section(disconnected, QStringLiteral("p"));
            section.resize(480, section.sizeHint().height());
            pictures.add(QStringLiteral("%1: topic section, no account").arg(language), &section);
        }
        ConnectionsView page(connected);
        page.resize(760, 560);
        pictures.add(QStringLiteral("%1: page, connected").arg(language), &page);
        // "ma" is part of both "figma" and "gmail", so the filtered picture keeps two cards.
        page.searchField()->setText(QStringLiteral("ma"));
        pictures.add(QStringLiteral("%1: page, filtered").arg(language), &page);
        FigmaProjectSection section(connected, QStringLiteral("p"));
        // A file name holding markup, so the picture shows how such a name is drawn in the list.
        connected.linkFigmaFiles(
            {{QStringLiteral("K2"), QStringLiteral("Sklep <b>2024</b>")}}, QStringLiteral("p"));
        section.resize(480, section.sizeHint().height());
        pictures.add(QStringLiteral("%1: topic section").arg(language), &section);
        // Unlinking both the new file and the old link leaves the section empty for the next
        // picture.
        connected.unlinkFigmaFile(QStringLiteral("K2"), QStringLiteral("p"));
        connected.unlinkFigmaFile(QStringLiteral("LegacyKey"), QStringLiteral("p"));
        section.resize(480, section.sizeHint().height());
        pictures.add(QStringLiteral("%1: topic section, empty").arg(language), &section);
        // `connected` is shared by both passes, so the old link is put back for the next language
        // to start with the same pin.
        connected.updateConfig([](AppConfig& config) {
            config.projects.first().figmaURL
                = QStringLiteral("https://www.figma.com/file/LegacyKey/x");
        });
    }
    // The sheet is saved once, after both languages have been added.
    pictures.save(QStringLiteral("connections_view"));
}

} // namespace
