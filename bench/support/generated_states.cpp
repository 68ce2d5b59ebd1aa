/*
 * Writes a project's AI state, its update queue and a proposal for review, all from content drawn
 * on the shared Speech, citing the project's filed items as sources. StateWriter holds references
 * to the item list and the Speech, so both must outlive it. Each state() call draws a new state
 * whose section sizes grow with a weight up to 1. A failed save ends the process.
 */
#include "support/generated_states.h"

#include <algorithm>
#include <cmath>

#include "projectstate/state_store.h"
#include "support/speech.h"

namespace {

const QStringList kAreaStatuses{"zrobione", "w toku", "zaplanowane", "zablokowane", "wycena"};
const QStringList kCostStatuses{"szacunek", "wycena", "zaakceptowane", "zapłacone"};
const QStringList kNames{"Marek Wykonawca", "Anna Nowak", "Piotr Kowalski", "Ewa Zielińska",
    "Tomasz Wójcik", "Kasia Lewandowska", "Jan Kamiński", "Ola Szymańska", "Paweł Dąbrowski",
    "Magda Król", "Adam Wieczorek", "Zofia Jabłońska", "Michał Mazur", "Basia Grabowska"};

// How many of a kind a topic of that weight holds: `full` in the largest, at least `least`.
int sized(double weight, int full, int least) {
    // With weight 0.24, full 14 and least 3, lround(3.36) is 3, so the result is 3; with weight 1
    // it is 14.
    return std::max(least, int(std::lround(full * weight)));
}

class StateWriter {
public:
    // Keeps references only; nothing is copied.
    StateWriter(const QList<SessionMeta>& items, Speech& speech)
        : m_items(items)
        , m_speech(speech) { }

    ProjectState state(double weight) {
        ProjectState state;
        state.summary = m_speech.paragraph(m_speech.between(50, 90));
        state.budget = 1000.0 * m_speech.between(200, 1500);
        QList<ProjectState::Area> areas;
        QStringList areaNames;
        for (int i = 1, count = sized(weight, 14, 3); i <= count; ++i) {
            // Drops the sentence's last character. The names are kept so that commitments,
            // decisions and costs below name an area that exists.
            const auto name = m_speech.sentence(m_speech.between(1, 3)).chopped(1);
            areaNames.append(name);
            areas.append({QStringLiteral("a%1").arg(i), name,
                kAreaStatuses.at(m_speech.pick(kAreaStatuses.size())),
                m_speech.paragraph(m_speech.between(15, 40)),
                QStringLiteral("2024-05-%1").arg(i % 28 + 1), sources()});
        }
        state.areas = areas;
        QList<ProjectState::Person> people;
        for (int i = 1, count = sized(weight, 12, 2); i <= count; ++i)
            people.append({QStringLiteral("p%1").arg(i), kNames.at(i % kNames.size()),
                m_speech.sentence(2).chopped(1), QStringLiteral("+48 600 100 %1").arg(100 + i),
                std::nullopt});
        state.people = people;
        QList<ProjectState::Commitment> commitments;
        for (int i = 1, count = sized(weight, 40, 3); i <= count; ++i)
            commitments.append({QStringLiteral("c%1").arg(i),
                kNames.at(m_speech.pick(kNames.size())), m_speech.sentence(m_speech.between(6, 18)),
                QStringLiteral("2024-06-%1").arg(i % 28 + 1), m_speech.chance(0.33),
                areaNames.at(m_speech.pick(areaNames.size())), sources()});
        state.commitments = commitments;
        QList<ProjectState::Decision> decisions;
        for (int i = 1, count = sized(weight, 45, 3); i <= count; ++i)
            decisions.append(
                {QStringLiteral("d%1").arg(i), m_speech.sentence(m_speech.between(8, 24)),
                    areaNames.at(m_speech.pick(areaNames.size())),
                    QStringLiteral("2024-04-%1").arg(i % 28 + 1), sources()});
        state.decisions = decisions;
        QList<ProjectState::Cost> costs;
        for (int i = 1, count = sized(weight, 22, 2); i <= count; ++i)
            costs.append({QStringLiteral("k%1").arg(i), m_speech.sentence(m_speech.between(3, 9)),
                100.0 * m_speech.between(5, 900), QStringLiteral("PLN"),
                kCostStatuses.at(m_speech.pick(kCostStatuses.size())),
                areaNames.at(m_speech.pick(areaNames.size())), sources()});
        state.costs = costs;
        QList<ProjectState::Conflict> conflicts;
        for (int i = 1, count = sized(weight, 3, 1); i <= count; ++i)
            conflicts.append({QStringLiteral("x%1").arg(i),
                m_speech.sentence(m_speech.between(12, 28)), sources()});
        state.conflicts = conflicts;
        QStringList questions;
        // The sentence's last character is replaced by a question mark.
        for (int i = 0, count = sized(weight, 9, 2); i < count; ++i)
            questions.append(m_speech.sentence(m_speech.between(6, 16)).chopped(1) + u'?');
        state.openQuestions = questions;
        state.updatedAt = QStringLiteral("2024-06-30 18:40");
        return state;
    }

    QStringList recentIds(int count) const {
        // Takes the first `count` items; mid() clips to the list, so a shorter list gives fewer
        // ids. write() orders its lists newest first, so these are the newest items.
        QStringList ids;
        for (const auto& item : m_items.mid(0, count))
            ids.append(item.id);
        return ids;
    }

private:
    // One to three items of the topic, each with the label the AI gave it.
    QList<ProjectState::Source> sources() {
        QList<ProjectState::Source> cited;
        // With no items there are no sources and nothing is drawn, so such a project consumes
        // fewer draws.
        if (m_items.isEmpty())
            return cited;
        for (int i = m_speech.between(1, 3); i > 0; --i) {
            // Drawn with replacement, so one item may be cited twice.
            const auto& item = m_items.at(m_speech.pick(int(m_items.size())));
            cited.append({item.id,
                item.title.value_or(QStringLiteral("Notatka ")
                    + item.startedAt.toString(QStringLiteral("dd.MM")))});
        }
        return cited;
    }

    const QList<SessionMeta>& m_items;
    Speech& m_speech;
};

void save(const FileIO::WriteResult& result, const QString& projectId) {
    // Any failed write ends the process with the project's id.
    if (!result)
        qFatal("cannot write the state of %s", qPrintable(projectId));
}

} // namespace

namespace GeneratedStates {

void write(
    const QString& projectId, double weight, const QList<SessionMeta>& items, Speech& speech) {
    StateWriter writer(items, speech);
    save(StateStore::save(writer.state(weight), *StateStore::stateURL(projectId)), projectId);
    // Queues between 0 and sized(weight, 30, 2) of the newest items; nothing is written when the
    // draw is 0.
    if (const int queued = speech.between(0, sized(weight, 30, 2)); queued > 0)
        save(StateStore::save(writer.recentIds(queued), *StateStore::queueURL(projectId)),
            projectId);
}

void propose(const QString& projectId, const QList<SessionMeta>& items, Speech& speech) {
    StateWriter writer(items, speech);
    StateProposal proposal;
    // A fixed weight of 0.3 keeps the proposed state mid-sized whatever the project's share.
    proposal.state = writer.state(0.3);
    QList<StateProposal::Change> changes;
    static const QStringList types{
        "decision", "commitment", "cost", "conflict", "question", "person"};
    // 6 to 12 changes, each of one of six kinds, drawn uniformly.
    for (int i = speech.between(6, 12); i > 0; --i)
        changes.append(
            {types.at(speech.pick(types.size())), speech.sentence(speech.between(8, 20))});
    proposal.changes = changes;
    // Based on the eight newest items, or all of them when there are fewer.
    proposal.basedOn = writer.recentIds(8);
    save(StateStore::save(proposal, *StateStore::proposalURL(projectId)), projectId);
}

} // namespace GeneratedStates
