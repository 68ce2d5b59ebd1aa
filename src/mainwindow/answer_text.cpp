/*
 * Turns an AI answer into HTML for a QLabel and routes the links clicked in it. html() flattens
 * the Markdown to inline-only text, lets QTextDocument parse it with HTML tags dropped, strips
 * image fragments and serializes the result. External opening is off, so every click reaches
 * follow() through linkActivated. follow() passes vessamoor links to AppState::open, sends web
 * links with a host to the system browser, and emits linkRefused for everything else.
 */
#include "mainwindow/answer_text.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/theme.h"
#include "platform/web_browser.h"

namespace {

// Turns every line into inline-only Markdown: the marks that would start a block (headings,
// quotes, lists, rules, fences, indented code) are escaped, indentation is kept as no-break
// spaces, and each line break is a hard break.
QString inlineOnly(const QString& markdown) {
    // Example: "\t- a" splits into the indent "\t", which becomes four no-break spaces, and the
    // line "- a", which matches blockStart and becomes "\- a". Markdown reads no-break spaces as
    // text, not as code indentation.
    static const QRegularExpression indentation(QStringLiteral("^[ \\t]+"));
    static const QRegularExpression blockStart(
        QStringLiteral("^(#{1,6}(?=\\s|$)|>|[-+*](?=\\s|$)|[-*_=]{3,}\\s*$|```|~~~|=+\\s*$)"));
    // Only the dot or parenthesis after the digits is escaped, so "12. x" becomes "12\. x" and
    // still shows its number.
    static const QRegularExpression orderedItem(QStringLiteral("^(\\d{1,9})([.)])"));

    // CRLF is turned into LF first, so no line keeps a stray \r that would upset the emptiness
    // test used when joining.
    auto lines
        = QString(markdown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (auto& line : lines) {
        QString indent;
        if (const auto found = indentation.match(line); found.hasMatch()) {
            indent = found.captured();
            indent.replace(u'\t', QStringLiteral("    "));
            indent.replace(u' ', QChar(0x00A0));
            line = line.mid(found.capturedLength());
        }
        if (blockStart.match(line).hasMatch())
            line.prepend(u'\\');
        else if (const auto item = orderedItem.match(line); item.hasMatch())
            line = item.captured(1) + u'\\' + line.mid(item.captured(1).size());
        line = indent + line;
    }
    // Two trailing spaces make a hard break; an empty line stays a paragraph break.
    QString joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        joined += lines[i];
        // Example: the lines "a", "b", "", "c" join to "a  \nb\n\nc". Only a break between two
        // non-empty lines becomes a hard break.
        if (i + 1 < lines.size())
            joined += !lines[i].isEmpty() && !lines[i + 1].isEmpty() ? QStringLiteral("  \n")
                                                                     : QStringLiteral("\n");
    }
    return joined;
}

// Images are dropped: nothing of an answer is ever fetched or read from disk.
void removeImages(QTextDocument& document) {
    for (auto block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const auto fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            // The block's fragments changed: look at it again from its start.
            it = block.begin();
            if (it.atEnd())
                break;
        }
    }
}

} // namespace

AnswerText::AnswerText(AppState& state, QWidget* parent)
    : QLabel(parent)
    , m_state(state) {
    setFont(Theme::text(15));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
        | Qt::LinksAccessibleByKeyboard | Qt::TextSelectableByKeyboard);
    auto palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::ink());
    palette.setColor(QPalette::Link, Theme::coral());
    setPalette(palette);
    connect(this, &QLabel::linkActivated, this, &AnswerText::follow);
}

void AnswerText::setAnswer(const QString& markdown) {
    setText(html(markdown, font()));
}

QString AnswerText::html(const QString& markdown, const QFont& font) {
    QTextDocument document;
    document.setDefaultFont(font);
    // With MarkdownNoHTML, HTML tags in the answer are discarded instead of rendered.
    document.setMarkdown(inlineOnly(markdown), QTextDocument::MarkdownNoHTML);
    // Images are removed after parsing and before toHtml, so the label never receives an image
    // reference to load.
    removeImages(document);
    return document.toHtml();
}

bool AnswerText::isFollowable(const QUrl& url) {
    // The scheme is compared in lower case. http and https also need a non-empty host, so a link
    // like "http:foo" is refused.
    const auto scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("vessamoor"))
        return true;
    return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
        && !url.host().isEmpty();
}

void AnswerText::follow(const QString& link) {
    // StrictMode makes a malformed link invalid instead of repairing it leniently, so it is
    // refused.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || !isFollowable(url)) {
        emit linkRefused(link);
        return;
    }
    if (url.scheme().toLower() == QStringLiteral("vessamoor")) {
        m_state.open(url);
        return;
    }
    // A browser that fails to open is reported through AppState's error display.
    WebBrowser::open(url, this, [this](const WebBrowser::Failure&) {
        m_state.showError(L(QStringLiteral("Nie udało się otworzyć przeglądarki.")));
    });
}
