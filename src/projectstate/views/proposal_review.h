#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "projectstate/state_proposal.h"

class AppState;
class QLabel;
class QVBoxLayout;
class TextButton;

// The review of a project's pending AI proposal: how many changes it makes, which materials it
// rests on, the changes themselves (six at first, all on request), and the buttons that accept
// or reject it. Whether every change is listed outlives the proposal shown, as a reader expects
// of a view they unfolded.
class ProposalReview : public QWidget {
    Q_OBJECT
public:
    static constexpr qsizetype foldedCount = 6;

    ProposalReview(AppState& state, const QString& projectId, QWidget* parent = nullptr);

    void setProposal(const StateProposal& proposal);

    bool showsAllChanges() const { return m_showAll; }
    void setShowAllChanges(bool showAll);

    // What the review shows now.
    QStringList changeTexts() const;
    QString countText() const;
    // Absent when the proposal names no materials.
    std::optional<QString> basedOnText() const;
    // Absent when the changes fit without folding.
    std::optional<QString> toggleText() const;

    // The mark of a change of that type ("•" for an unknown or missing type).
    static QString mark(const std::optional<QString>& type);
    // The changes listed: all of them when unfolded or few enough, else the first six.
    static QList<StateProposal::Change> visibleChanges(
        const QList<StateProposal::Change>& changes, bool showAll);
    // "Na podstawie: " and up to four titles of loaded items, then how many ids were left out.
    static QString basedOnLine(const AppState& state, const QStringList& itemIds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    AppState& m_state;
    QString m_projectId;
    StateProposal m_proposal;
    bool m_showAll = false;
    QLabel* m_count;
    QVBoxLayout* m_body; // the based-on line and the changes
    TextButton* m_toggle;
};
