#pragma once

#include <QString>
#include <QWidget>

class AppState;
class GhostButton;
class Paragraph;
class ProjectStateContent;
class ProposalReview;
class QLabel;
class QVBoxLayout;
class TextButton;

// The block of a project's page through which the user sees and steers its AI-kept state: the
// header with "Odbuduj", a line while an update runs, the last failed update with "Ponów", the
// pending proposal for review, a banner when new material waits, then the state itself or, when
// there is none yet, a prompt to build it. Every value follows AppState; each button calls one
// AppState operation with the project's id.
class ProjectStateSection : public QWidget {
    Q_OBJECT
public:
    ProjectStateSection(AppState& state, const QString& projectId, QWidget* parent = nullptr);

    // The sentence of the queue banner for that many queued items.
    static QString queueSentence(int count);
    // Items of the project (its groups included) whose processing has finished.
    int analysedCount() const;

    // Parts of the section, for the page and for tests; hidden ones are not shown now.
    TextButton* rebuildButton() const { return m_rebuild; }
    QWidget* runningLine() const { return m_running; }
    QWidget* errorLine() const { return m_error; }
    QString errorText() const;
    ProposalReview* proposalReview() const { return m_review; }
    QWidget* queueBanner() const { return m_banner; }
    QString queueBannerText() const;
    ProjectStateContent* content() const { return m_content; }
    QWidget* emptyPrompt() const { return m_prompt; }
    QString emptyPromptText() const;
    GhostButton* buildButton() const { return m_build; }

private:
    void follow();
    // An optional symbol, an optional spinner and a text: one status line.
    QWidget* info(const QString& icon, bool spinner, QLabel* text);

    AppState& m_state;
    QString m_projectId;
    TextButton* m_rebuild;
    QWidget* m_running;
    QWidget* m_error;
    QLabel* m_errorText;
    ProposalReview* m_review;
    QWidget* m_banner;
    QLabel* m_bannerText;
    ProjectStateContent* m_content;
    QWidget* m_prompt;
    QVBoxLayout* m_promptLayout;
    Paragraph* m_promptText = nullptr;
    GhostButton* m_build;
};
