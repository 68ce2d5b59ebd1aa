/*
 * Turns one session item into three outputs: an HTML page, a Markdown text and an A4 PDF. htmlBody
 * builds a single body that starts right after an opening title tag. html() wraps it in a browser
 * head, while qtHtml swaps its fixed tags for Qt's rich-text dialect before printPDF lays it out.
 * markdown() walks the same sections in the same order on its own, without escaping. The save
 * flows ask for a path, write atomically and hand the result to AppState::finishSave, revealing
 * the file only when that returns true.
 */
#include "itempage/exporter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QtConcurrent>

#include "appstate/app_state.h"
#include "itempage/transcript_lines.h"
#include "library/background_pool.h"
#include "library/localization.h"
#include "library/when_finished.h"
#include "look/save_panel.h"
#include "platform/file_manager.h"

namespace Exporter {

namespace {

// A4 portrait in points, and the printed area inside the margins.
constexpr QSize kPage(595, 842);
constexpr qreal kSideMargin = 52;
constexpr qreal kTopMargin = 48;
constexpr qreal kTextWidth = 595 - 2 * kSideMargin; // 491
// Top and bottom margins are equal, so each page's printed slice is 842 - 96 = 746 points tall and
// 491 points wide.
constexpr qreal kTextHeight = 842 - 2 * kTopMargin;

// Ends with an opened h1, so the body must begin with the title text and its closing tag.
const QString kHead = QStringLiteral(
    "<html><head><meta charset=\"utf-8\"><style>\n"
    "body{font-family:-apple-system,Helvetica,sans-serif;font-size:12pt;line-height:1.45;"
    "color:#1b1b1b}\n"
    "h1{font-size:20pt;margin:0 0 2pt} h2{font-size:13pt;margin:16pt 0 6pt} "
    ".d{color:#777;font-size:10pt}\n"
    ".t{color:#999;font-size:9pt;font-family:Menlo,monospace} "
    ".s{font-weight:600;color:#c83a2e;margin-top:8pt}\n"
    "blockquote{color:#555;border-left:3px solid #ff4d3d;margin:8pt 0;padding-left:8pt}\n"
    "</style></head><body>\n"
    "<h1>");

// The same look in the rich text Qt lays out: lengths in pixels (one pixel is one point on
// the 72 dpi writer), the line height as a fixed height per kind of block, headings as
// paragraphs (Qt's headings keep their own sizes), and the blockquote's rule as a table cell,
// since Qt draws no block borders.
const QString kQtHead = QStringLiteral(
    "<html><head><meta charset=\"utf-8\"><style>"
    "body{font-family:'Source Sans 3',Helvetica,sans-serif;font-size:12pt;color:#1b1b1b}"
    "p,div{line-height:17px;margin-top:0px;margin-bottom:0px} li{line-height:17px}"
    ".h1{font-size:20pt;font-weight:700;line-height:29px;margin-bottom:2px}"
    ".h2{font-size:13pt;font-weight:700;line-height:19px;margin-top:16px;margin-bottom:6px}"
    "ul{margin-top:0px;margin-bottom:0px}"
    ".d{color:#777777;font-size:10pt;line-height:15px}"
    ".t{color:#999999;font-size:9pt;font-family:monospace}"
    ".s{font-weight:600;color:#c83a2e;margin-top:8px}"
    "</style></head><body>"
    "<p class=\"h1\">");
// The fixed tags of the body and their stand-ins in Qt's dialect.
const QList<std::pair<QString, QString>> kQtTags = {
    {QStringLiteral("</h1>"), QStringLiteral("</p>")},
    {QStringLiteral("<h2>"), QStringLiteral("<p class=\"h2\">")},
    {QStringLiteral("</h2>"), QStringLiteral("</p>")},
    {QStringLiteral("<blockquote>"),
        QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" "
                       "style=\"margin-top:8px;margin-bottom:8px\"><tr>"
                       "<td width=\"3\" bgcolor=\"#ff4d3d\"></td>"
                       "<td style=\"padding-left:8px;color:#555555\">")},
    {QStringLiteral("</blockquote>"), QStringLiteral("</td></tr></table>")},
};
// Spelled exactly as the keys in kQtTags, so qtHtml's replacement finds the quote the body opens
// and closes.
const QString kQuoteOpen = QStringLiteral("<blockquote>");
const QString kQuoteClose = QStringLiteral("</blockquote>");
// The browser footer spaces itself in points; kQtFooter uses pixels, which on the 72 dpi writer
// come to the same length.
const QString kFooter
    = QStringLiteral("<p class=\"d\" style=\"margin-top:18pt\">vessamoor</p></body></html>");
const QString kQtFooter
    = QStringLiteral("<p class=\"d\" style=\"margin-top:18px\">vessamoor</p></body></html>");

// One transcript line ready to print: time is an empty string when the line has none, and speaker
// is absent when no label matched the line.
struct Entry {
    QString time;
    std::optional<QString> speaker;
    QString text;
};

// Local time, with month names from the interface locale: day, full month name, year, a middle
// dot, then 24-hour time.
QString dateText(const SessionItem& item) {
    return UILang::locale().toString(
        item.meta.startedAt.toLocalTime(), QStringLiteral("d MMMM yyyy · HH:mm"));
}

// Speakers are matched against the number of loaded lines, and each line takes its label by index,
// so line i gets the name of label i when there is one.
QList<Entry> transcript(const SessionItem& item) {
    const auto lines = TranscriptLines::load(item);
    const auto speakers = TranscriptLines::matchingSpeakers(item.dir, lines.size());
    QList<Entry> entries;
    entries.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto label = TranscriptLines::speakerLabel(speakers, i);
        entries.append({lines[i].time.value_or(QString()),
            label ? std::optional(speakers->name(*label)) : std::nullopt, lines[i].text});
    }
    return entries;
}

// '&' goes first, so the '&' of the entities made for '<' and '>' is not escaped again. Quotes
// stay as they are: every escaped value ends up in element content, never in an attribute.
QString escaped(QString text) {
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

// Absent and empty count alike, so an empty summary or note leaves its whole section out.
bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

bool hasEntries(const std::optional<QStringList>& list) {
    return list && !list->isEmpty();
}

// The heading is a localized string put in as is; only the entries are escaped.
void appendList(QString& out, const QString& heading, const QStringList& entries) {
    out += QStringLiteral("<h2>") + heading + QStringLiteral("</h2><ul>");
    for (const auto& entry : entries)
        out += QStringLiteral("<li>") + escaped(entry) + QStringLiteral("</li>");
    out += QStringLiteral("</ul>");
}

// Everything between the fixed head and the footer.
QString htmlBody(const SessionItem& item, bool full) {
    // Sections follow in a fixed order: title, date, the user's note as a quote, summary, key
    // points, open requests, open questions, then the transcript when full is set. Each one is
    // left out when it has nothing to show.
    QString out = escaped(item.title()) + QStringLiteral("</h1><div class=\"d\">")
        + escaped(dateText(item)) + QStringLiteral("</div>");
    if (hasText(item.meta.userNote))
        out += kQuoteOpen + escaped(*item.meta.userNote) + kQuoteClose;
    const auto& result = item.result;
    if (result && hasText(result->summary))
        out += QStringLiteral("<h2>") + L(QStringLiteral("Podsumowanie"))
            + QStringLiteral("</h2><p>") + escaped(*result->summary) + QStringLiteral("</p>");
    if (result && hasEntries(result->keyPoints))
        appendList(out, L(QStringLiteral("Najważniejsze")), *result->keyPoints);
    if (const auto open = item.openCRs(); !open.isEmpty()) {
        out += QStringLiteral("<h2>") + L(QStringLiteral("Do zrobienia"))
            + QStringLiteral("</h2><ul>");
        for (const auto& request : open) {
            out += QStringLiteral("<li><b>") + escaped(request.title) + QStringLiteral("</b>");
            if (request.what)
                out += QStringLiteral(" — ") + escaped(*request.what);
            out += QStringLiteral("</li>");
        }
        out += QStringLiteral("</ul>");
    }
    if (result && hasEntries(result->openQuestions))
        appendList(out, L(QStringLiteral("Otwarte pytania")), *result->openQuestions);
    if (full) {
        const auto entries = transcript(item);
        if (!entries.isEmpty()) {
            out += QStringLiteral("<h2>") + L(QStringLiteral("Transkrypcja"))
                + QStringLiteral("</h2>");
            for (const auto& entry : entries) {
                if (entry.speaker)
                    out += QStringLiteral("<div class=\"s\">") + escaped(*entry.speaker)
                        + QStringLiteral("</div>");
                // The time span is written even when empty, and the non-breaking space keeps the
                // time and the text apart.
                out += QStringLiteral("<div><span class=\"t\">") + escaped(entry.time)
                    + QStringLiteral("</span>&nbsp; ") + escaped(entry.text)
                    + QStringLiteral("</div>");
            }
        }
    }
    return out;
}

// The full HTML in the rich-text dialect that QTextDocument lays out. Item text is escaped,
// so every tag in it is one the body put there.
QString qtHtml(const SessionItem& item) {
    auto body = htmlBody(item, true);
    for (const auto& [tag, qtTag] : kQtTags)
        body.replace(tag, qtTag);
    return kQtHead + body + kQtFooter;
}

// Entries go in verbatim, one "- " line each, and the list ends with a newline.
void appendMarkdownList(QString& out, const QString& heading, const QStringList& entries) {
    out += QStringLiteral("\n## ") + heading + QStringLiteral("\n\n");
    QStringList points;
    for (const auto& entry : entries)
        points.append(QStringLiteral("- ") + entry);
    out += points.join(u'\n') + u'\n';
}

// The file manager is opened only when finishSave returns true for this write.
void revealOrReport(AppState& state, const QString& path, const FileIO::WriteResult& written) {
    if (state.finishSave(path, written))
        FileManager::reveal(path);
}

// The panel proposes the name from proposedFileName for this item and extension.
QString askForDestination(const QString& title, const SessionItem& item, const QString& extension,
    const QString& filter, QWidget* parent) {
    return SavePanel::ask(parent, title, proposedFileName(item, extension), extension, filter);
}

// Lays the Qt-dialect HTML out on A4 pages inside the margins and writes the PDF atomically.
// Touches no application state, so it may run on any thread.
FileIO::WriteResult printPDF(const QString& qtDocument, const QString& title, const QString& path) {
    // The whole PDF is built in memory first, so writeAtomically replaces the file at path in one
    // step.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(72); // one device unit is one point
        writer.setPageSize(QPageSize(kPage, QStringLiteral("A4")));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("Vessamoor"));
        writer.setTitle(title);

        QTextDocument document;
        // Fonts are measured against the writer's 72 dpi device, so line breaks match what is
        // printed.
        document.documentLayout()->setPaintDevice(&writer);
        document.setDocumentMargin(0);
        document.setHtml(qtDocument);
        // The document paginates into 491 × 746 pages, and pageCount below counts these.
        document.setPageSize(QSizeF(kTextWidth, kTextHeight));

        // Ink on paper, whatever the application's dark palette says (list bullets take it).
        QAbstractTextDocumentLayout::PaintContext paper;
        paper.palette.setColor(QPalette::Text, QColor(0x1b, 0x1b, 0x1b));
        QPainter painter(&writer);
        for (int page = 0; page < document.pageCount(); ++page) {
            if (page > 0)
                writer.newPage();
            // Page n shows document y from n × 746 to (n + 1) × 746. For the second page (n = 1)
            // the slice top is 746, and translating by (52, 48 − 746) puts that line at paper y
            // 48.
            const QRectF slice(0, page * kTextHeight, kTextWidth, kTextHeight);
            painter.save();
            painter.translate(kSideMargin, kTopMargin - slice.top());
            // Lines that start exactly on the page's bottom edge belong to the next page only.
            paper.clip = slice.adjusted(0, 0, 0, -0.5);
            painter.setClipRect(paper.clip);
            document.documentLayout()->draw(&painter, paper);
            painter.restore();
        }
    }
    return FileIO::writeAtomically(path, pdf.data());
}

} // namespace

// Reads only the item, and is called from the background task in savePDF.
FileIO::WriteResult writePDF(const SessionItem& item, const QString& path) {
    return printPDF(qtHtml(item), item.title(), path);
}

QString html(const SessionItem& item, bool full) {
    return kHead + htmlBody(item, full) + kFooter;
}

// The same sections in the same order as htmlBody, with the item's text put in raw rather than
// escaped.
QString markdown(const SessionItem& item, bool full) {
    QString out = QStringLiteral("# ") + item.title() + QStringLiteral("\n\n_") + dateText(item)
        + QStringLiteral("_\n");
    if (hasText(item.meta.userNote))
        out += QStringLiteral("\n> ") + *item.meta.userNote + u'\n';
    const auto& result = item.result;
    if (result && hasText(result->summary))
        out += QStringLiteral("\n## ") + L(QStringLiteral("Podsumowanie")) + QStringLiteral("\n\n")
            + *result->summary + u'\n';
    if (result && hasEntries(result->keyPoints))
        appendMarkdownList(out, L(QStringLiteral("Najważniejsze")), *result->keyPoints);
    if (const auto open = item.openCRs(); !open.isEmpty()) {
        out += QStringLiteral("\n## ") + L(QStringLiteral("Do zrobienia")) + QStringLiteral("\n\n");
        for (const auto& request : open) {
            // "- [ ]" makes each open request an unticked task-list item.
            out += QStringLiteral("- [ ] **") + request.title + QStringLiteral("**");
            if (hasText(request.what))
                out += QStringLiteral(" — ") + *request.what;
            out += u'\n';
        }
    }
    if (result && hasEntries(result->openQuestions))
        appendMarkdownList(out, L(QStringLiteral("Otwarte pytania")), *result->openQuestions);
    if (full) {
        const auto entries = transcript(item);
        if (!entries.isEmpty()) {
            out += QStringLiteral("\n## ") + L(QStringLiteral("Transkrypcja"))
                + QStringLiteral("\n\n");
            for (const auto& entry : entries) {
                if (entry.speaker)
                    out += QStringLiteral("\n**") + *entry.speaker + QStringLiteral("**\n\n");
                // The two trailing spaces are a Markdown hard line break, so consecutive lines
                // under one speaker stay on separate lines.
                out += u'`' + entry.time + QStringLiteral("` ") + entry.text
                    + QStringLiteral("  \n");
            }
        }
    }
    return out;
}

// For example, "Q1/Q2: plan" with "pdf" becomes "Q1-Q2· plan.pdf".
QString proposedFileName(const SessionItem& item, const QString& extension) {
    auto name = item.title();
    return name.replace(u'/', u'-').replace(u':', u'·') + u'.' + extension;
}

// The panel runs on the calling thread before any work starts, and a cancelled panel returns a
// future that is already finished.
QFuture<void> savePDF(AppState& state, const SessionItem& item, QWidget* parent) {
    const auto path = askForDestination(L(QStringLiteral("Zapisz jako PDF…")), item,
        QStringLiteral("pdf"), QStringLiteral("PDF (*.pdf)"), parent);
    if (path.isEmpty())
        return QtFuture::makeReadyFuture();
    // A long transcript takes a while to lay out: off the GUI thread.
    return whenFinished(QtConcurrent::run(BackgroundPool::instance(),
                            [item, path] { return writePDF(item, path); }),
        &state, [&state, path](const FileIO::WriteResult& written) {
            // The item and path were copied into the task by value, so the write does not depend
            // on the caller's item afterwards.
            revealOrReport(state, path, written);
        });
}

// Written synchronously on the calling thread, with the transcript included and encoded as UTF-8.
void saveMarkdown(AppState& state, const SessionItem& item, QWidget* parent) {
    const auto path = askForDestination(L(QStringLiteral("Zapisz jako Markdown…")), item,
        QStringLiteral("md"), QStringLiteral("Markdown (*.md)"), parent);
    if (!path.isEmpty())
        revealOrReport(state, path, FileIO::writeAtomically(path, markdown(item, true).toUtf8()));
}

} // namespace Exporter
