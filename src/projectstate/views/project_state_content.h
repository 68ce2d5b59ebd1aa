#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QWidget>

#include "projectstate/project_state.h"

class AppState;
class LazyRows;
class QVBoxLayout;

// One project's current state, section by section: summary, conflicts, areas, commitments (which
// the user ticks off here), decisions, costs with their total against the budget, open
// questions, people and the date of the state. Follows AppState's published state of the project
// and shows nothing while the project has none. A large state runs to hundreds of entries: each
// heading and entry is a block of its own, a widget only near the visible part of the page, and
// a block whose content stays keeps its widget when the state changes.
class ProjectStateContent : public QWidget {
    Q_OBJECT
public:
    ProjectStateContent(AppState& state, const QString& projectId, QWidget* parent = nullptr);

    // The state shown now; absent while the project has none.
    const std::optional<ProjectState>& shownState() const { return m_shown; }
    LazyRows* blocks() const { return m_blocks; }

private:
    using MakeBlock = std::function<QWidget*()>;

    void follow();
    void addBlock(size_t key, MakeBlock make);

    void addSummary(const QString& summary);
    void addConflicts(const QList<ProjectState::Conflict>& conflicts);
    void addAreas(const QList<ProjectState::Area>& areas);
    void addCommitments(const QList<ProjectState::Commitment>& commitments);
    void addDecisions(const QList<ProjectState::Decision>& decisions);
    void addCosts(const ProjectState& s);
    void addOpenQuestions(const QStringList& questions);
    void addPeople(const QList<ProjectState::Person>& people);
    void addDate(const QString& updatedAt);
    // A section heading: the title upper-cased, with the count after it when given.
    void addHeading(const QString& title, std::optional<int> count = std::nullopt);

    QWidget* conflictsBlock(const QList<ProjectState::Conflict>& conflicts);
    QWidget* areaBlock(const ProjectState::Area& area);
    QWidget* commitmentBlock(const ProjectState::Commitment& commitment);
    QWidget* decisionBlock(const ProjectState::Decision& decision);
    QWidget* costBlock(const ProjectState::Cost& cost);
    QWidget* totalBlock(const ProjectState& s);
    QWidget* questionBlock(const QString& question);
    QWidget* peopleBlock(const QList<ProjectState::Person>& people);
    // The links to the first three cited items; null when there are none.
    QWidget* sources(const std::optional<QList<ProjectState::Source>>& list);

    AppState& m_state;
    QString m_projectId;
    std::optional<ProjectState> m_shown;
    // Of the blocks shown, in order.
    QList<MakeBlock> m_makers;
    QList<size_t> m_keys;
    LazyRows* m_blocks;
};
