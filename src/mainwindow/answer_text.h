#pragma once

#include <QLabel>

class AppState;
class QUrl;

// An AI answer shown as Markdown with inline syntax (emphasis, code, links), its line breaks
// kept, selectable. The answer is outside input: it loads no image and opens only web and
// vessamoor links, and those only when the user clicks them.
class AnswerText : public QLabel {
    Q_OBJECT
public:
    explicit AnswerText(AppState& state, QWidget* parent = nullptr);

    void setAnswer(const QString& markdown);

    // The answer as the HTML the label shows.
    static QString html(const QString& markdown, const QFont& font);
    // Whether a link of an answer may be followed: http, https and vessamoor only.
    static bool isFollowable(const QUrl& url);

signals:
    // A link was refused (its scheme is not allowed); for tests.
    void linkRefused(const QString& link);

private:
    void follow(const QString& link);

    AppState& m_state;
};
