/*
 * Fills the sidebar fixture with long names, a busy project and three varied items so pages can be
 * checked when crowded. SetUp first runs SidebarLibrary::SetUp, rewrites its first project and
 * writes the item files, then replaces AppState so it loads them, seeds an integration account and
 * a saved ask answer, and finally calls publish. publish writes the project state and a proposal
 * built from alfaState, plus an error and a queue count, straight into state and emits signals so
 * open views refresh.
 */
#include "crowded_library.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "projectstate/project_state.h"
#include "projectstate/state_proposal.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Key for the project's entries in the project-state maps and the project id for two of the items.
const QString kAlfa = QStringLiteral("alfa");

// Path relative to the test home for a file inside an item's folder.
QString itemFile(const QString& itemId, const char* name) {
    return QStringLiteral("Vessamoor/sessions/%1/%2").arg(itemId, QString::fromLatin1(name));
}

// Fills every section of a project state with one or two entries, each with long text, and points
// several at the done note item.
ProjectState alfaState() {
    // A single source that cites only an item id, with the optional part left empty.
    const auto source = [](const char* itemId) {
        return QList<ProjectState::Source>{{QString::fromLatin1(itemId), std::nullopt}};
    };
    ProjectState s;
    s.summary = QStringLiteral(
        "Umowa ramowa czeka na podpis zarządu, aneks numer dwa na opinię prawnika, a klient "
        "prosi o nowy harmonogram dostaw przed końcem kwartału.");
    s.budget = 125000;
    s.conflicts = QList<ProjectState::Conflict>{{QStringLiteral("c1"),
        QStringLiteral("Dwa różne terminy podpisania umowy w mailach od klienta."),
        source("i-done")}};
    // The second area leaves every optional field empty, so the sparse case is shown beside a full
    // one.
    s.areas = QList<ProjectState::Area>{
        {QStringLiteral("a1"), QStringLiteral("Umowy i aneksy z dostawcami zagranicznymi"),
            QStringLiteral("w toku"), QStringLiteral("Aneks czeka na opinię."), std::nullopt,
            source("i-done")},
        {QStringLiteral("a2"), QStringLiteral("Harmonogram"), QStringLiteral("zablokowane"),
            std::nullopt, std::nullopt, std::nullopt},
    };
    s.commitments = QList<ProjectState::Commitment>{
        {QStringLiteral("k1"), QStringLiteral("Katarzyna Wiśniewska-Zawadzka"),
            QStringLiteral("przyśle poprawiony harmonogram dostaw"), QStringLiteral("piątek"),
            std::nullopt, QStringLiteral("Harmonogram"), source("i-done")}};
    s.decisions = QList<ProjectState::Decision>{{QStringLiteral("d1"),
        QStringLiteral("Płatność w trzech transzach."), std::nullopt, std::nullopt, std::nullopt}};
    s.costs = QList<ProjectState::Cost>{
        {QStringLiteral("x1"), QStringLiteral("Opinia prawna do aneksu"), 4200,
            QStringLiteral("PLN"), QStringLiteral("zaakceptowane"), std::nullopt, std::nullopt}};
    s.openQuestions = QStringList{QStringLiteral("Kto podpisuje aneks po stronie klienta?")};
    s.people = QList<ProjectState::Person>{
        {QStringLiteral("p1"), QStringLiteral("Katarzyna Wiśniewska-Zawadzka"),
            QStringLiteral("kierowniczka działu zakupów"),
            QStringLiteral("katarzyna.wisniewska-zawadzka@przedsiebiorstwo-przykladowe.pl"),
            std::nullopt}};
    s.updatedAt = QStringLiteral("2024-03-02T10:00:00Z");
    return s;
}

} // namespace

void CrowdedLibrary::SetUp() {
    SidebarLibrary::SetUp();
    // Works on a copy of the loaded config and writes it back; this relies on the base fixture
    // having at least one project.
    auto config = state->config;
    auto& alfa = config.projects[0];
    alfa.name = QStringLiteral("Alfa & Co — umowy ramowe z dostawcami z Niemiec i Austrii");
    alfa.description = QStringLiteral(
        "Umowy ramowe, aneksy i harmonogramy dostaw dla klientów z Niemiec i Austrii.");
    // Three design links, the last with a title long enough to wrap or elide.
    alfa.figmaFiles = QList<FigmaLink>{{QStringLiteral("k1"), QStringLiteral("Projekt wnętrz")},
        {QStringLiteral("k2"), QStringLiteral("Elewacja")},
        {QStringLiteral("k3"),
            QStringLiteral("Identyfikacja wizualna marki — wersja ostateczna po poprawkach "
                           "klienta")}};
    // Written before AppState is rebuilt below, which is when the new config is read.
    writeConfig(config);

    writeItem(QStringLiteral("i-long"), kAlfa, std::nullopt,
        QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC), [](SessionMeta& meta) {
            meta.title = QStringLiteral(
                "Rozmowa z działem zakupów o harmonogramie dostaw i warunkach płatności");
        });
    // A note with an audio file name and two screenshot entries whose image files are written just
    // after.
    writeItem(QStringLiteral("i-done"), kAlfa, std::nullopt,
        QDateTime(QDate(2024, 3, 2), QTime(9, 6), Qt::UTC), [](SessionMeta& meta) {
            meta.kind = QStringLiteral("note");
            meta.title = QStringLiteral("Spotkanie z klientem");
            meta.audioFile = QStringLiteral("audio.m4a");
            for (const auto* file : {"screens/001.png", "screens/002.png"}) {
                Screenshot shot;
                shot.file = QString::fromLatin1(file);
                shot.app = QStringLiteral("Firefox");
                shot.window = QStringLiteral(
                    "Harmonogram dostaw — arkusz współdzielony z działem zakupów klienta");
                meta.screens.append(shot);
            }
        });
    // Plain 1280 by 800 images at the paths the metadata names; the screens directory is created
    // first because saving does not create it.
    for (const auto* file : {"screens/001.png", "screens/002.png"}) {
        QImage screen(1280, 800, QImage::Format_RGB32);
        screen.fill(QColor(246, 244, 240));
        const auto path = TestHome::path() + u'/' + itemFile(QStringLiteral("i-done"), file);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(screen.save(path));
    }
    // The first change request points at the first screenshot, the second has only a short title.
    TestHome::writeFile(itemFile(QStringLiteral("i-done"), "result.json"), R"({
        "title": "Wynik",
        "summary": "Klient akceptuje harmonogram, ale prosi o przesunięcie drugiej dostawy o tydzień.",
        "keyPoints": ["Druga dostawa przesunięta o tydzień", "Płatność w trzech transzach"],
        "changeRequests": [
            {"id": "cr1", "title": "Przesunąć drugą dostawę na dwudziesty drugi marca",
             "screenshot": "001.png"},
            {"id": "cr2", "title": "Zmiana cr2"}],
        "openQuestions": ["Kto podpisuje aneks po stronie klienta?"]})");
    // An email item filed under the inbox project rather than the crowded one.
    writeItem(QStringLiteral("i-mail"), kInboxId, std::nullopt,
        QDateTime(QDate(2024, 3, 2), QTime(8, 0), Qt::UTC), [](SessionMeta& meta) {
            meta.kind = QStringLiteral("email");
            meta.title = QStringLiteral("Re: Harmonogram dostaw — poprawiona wersja");
            meta.email = EmailInfo{QStringLiteral("katarzyna.wisniewska-zawadzka@example.com"),
                QStringLiteral("biuro@example.com, zarzad@example.com"), std::nullopt,
                std::nullopt};
        });
    TestHome::writeFile(itemFile(QStringLiteral("i-mail"), "body.txt"),
        "Dzień dobry,\n\nw załączeniu poprawiony harmonogram dostaw na drugi kwartał.\n");
    // Replaces the state made by the base fixture so the rewritten config and new items are
    // loaded.
    state = std::make_unique<AppState>();
    // The account is also one of the mail's recipients.
    state->integrations.gmailAccount = QStringLiteral("biuro@example.com");
    // A saved ask answer for the home page; the answer text includes Markdown bold markers.
    state->processing.asks.insert(AppState::askKey(Nav::home()),
        AskResult{QStringLiteral("Co ustaliliśmy z działem zakupów w sprawie dostaw?"),
            QStringLiteral("Druga dostawa przesunięta o tydzień; **płatność** w trzech transzach, "
                           "pierwsza po podpisaniu aneksu przez zarząd klienta."),
            false});
    publish();
}

void CrowdedLibrary::publish() {
    // Edited in place on the live state; views learn of it only through the signals below.
    auto& states = state->projectStates;
    states.states.insert(kAlfa, alfaState());
    StateProposal proposal;
    // The proposal cites the done note and carries a single decision change.
    proposal.basedOn = QStringList{QStringLiteral("i-done")};
    proposal.changes = QList<StateProposal::Change>{{QStringLiteral("decision"),
        QStringLiteral("Druga dostawa przesunięta o tydzień na prośbę klienta.")}};
    proposal.state = alfaState();
    states.proposals.insert(kAlfa, proposal);
    // An error and a pending count of two for the same project, so its page shows both at once.
    states.errors.insert(
        kAlfa, QStringLiteral("Claude Code zakończył się błędem (1): przekroczono limit czasu."));
    states.queueCounts.insert(kAlfa, 2);
    // Both signals are emitted so views tied to project states and to accounts redraw.
    emit state->projectStatesChanged();
    emit state->accountsChanged();
}
