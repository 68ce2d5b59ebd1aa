#pragma once

#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "projectstate/project_state.h"

class AppState;
class QBoxLayout;
class QVBoxLayout;

// One project's current state, section by section: summary, conflicts, areas, commitments (which
// the user ticks off here), decisions, costs with their total against the budget, open
// questions, people and the date of the state. Follows AppState's published state of the project
// and shows nothing while the project has none.
class ProjectStateContent : public QWidget {
    Q_OBJECT
public:
    ProjectStateContent(AppState& state, const QString& projectId, QWidget* parent = nullptr);

    // The state shown now; absent while the project has none.
    const std::optional<ProjectState>& shownState() const { return m_shown; }

private:
    void follow();
    QWidget* content(const ProjectState& s);

    void addSummary(QVBoxLayout* column, const QString& summary);
    void addConflicts(QVBoxLayout* column, const QList<ProjectState::Conflict>& conflicts);
    void addAreas(QVBoxLayout* column, const QList<ProjectState::Area>& areas);
    void addCommitments(QVBoxLayout* column, const QList<ProjectState::Commitment>& commitments);
    void addDecisions(QVBoxLayout* column, const QList<ProjectState::Decision>& decisions);
    void addCosts(QVBoxLayout* column, const ProjectState& s);
    void addOpenQuestions(QVBoxLayout* column, const QStringList& questions);
    void addPeople(QVBoxLayout* column, const QList<ProjectState::Person>& people);

    // A section heading: the title upper-cased, with the count after it when given.
    QWidget* sub(const QString& title, std::optional<int> count = std::nullopt) const;
    // The links to the first three cited items; null when there are none.
    QWidget* sources(const std::optional<QList<ProjectState::Source>>& list);

    AppState& m_state;
    QString m_projectId;
    std::optional<ProjectState> m_shown;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_body;
};
