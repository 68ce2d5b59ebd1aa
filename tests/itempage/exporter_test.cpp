/*
 * Tests the exports of an item as HTML, Markdown and PDF. It checks the text byte for byte against
 * golden files, shows that speaker headings appear only when the speakers match the transcript
 * lines, and checks the English wording and the proposed file names. It measures the PDF's page
 * size and margins with pdfinfo and pdftotext. It also drives the save panels, covering failed
 * writes and the kind's extension. Most tests write the same analysed call as files in the test
 * home, load it as a SessionItem and hand it to the Exporter functions. The save tests add an
 * AppState, whose errorShown signal reports failures, and answer the modal panel from a timer or
 * from ModalAnswers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "appstate/app_state.h"
#include "itempage/exporter.h"
#include "library/file_io.h"
#include "support/file_manager_server.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/modal_answers.h"
#include "support/save_names.h"
#include "support/snapshot.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

const QString kId = QStringLiteral("2024-03-02_090500_p");

// Builds a path relative to the test home, the form TestHome::writeFile takes.
QString itemFile(const QString& name) {
    return QStringLiteral("Vessamoor/sessions/%1/%2").arg(kId, name);
}

// A call with a note, a result (one request ticked done, one with an empty "what"), a
// transcript and the speakers of its four lines. Item text holds &, < and >.
SessionItem analysedCall() {
    const auto dir = writeItem(
        kId, "p", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5)), [](SessionMeta& meta) {
            meta.kind = "import";
            meta.title = "Q1/Q2: plan & <budżet>";
            meta.userNote = "Zadzwonić do \"Ani\" przed piątkiem\nz cennikiem";
        });
    TestHome::writeFile(itemFile("result.json"), R"({
        "summary": "Klient chce A & B <teraz>, a nie &amp; później.",
        "keyPoints": ["Jeden krok mniej", "Przycisk > 40 px"],
        "changeRequests": [
            {"id": "c1", "title": "Powiększ przycisk", "what": "o 20%"},
            {"id": "c2", "title": "Usuń krok", "what": ""},
            {"id": "c3", "title": "Już zrobione", "what": "x"},
            {"id": "c4", "title": "Bez opisu"}
        ],
        "openQuestions": ["Kto płaci?"]
    })");
    TestHome::writeFile(itemFile("state.json"), R"({"done": ["c3"]})");
    TestHome::writeFile(itemFile("transcript.srt"),
        "1\n00:00:00,000 --> 00:00:04,000\nDzień dobry.\n\n"
        "2\n00:00:04,200 --> 00:00:09,000\nMam pytanie o <koszyk> & płatność.\n\n"
        "3\n00:00:09,500 --> 00:00:15,000\nSłucham.\n\n"
        "4\n01:02:03,000 --> 01:02:09,000\nTo wszystko.\n");
    // Four segments, one for each transcript line; only "them" has a name, so "me" gets the
    // interface's own word, "Ty" in Polish and "You" in English.
    TestHome::writeFile(itemFile("speakers.json"),
        R"({"segments":["me","me","them","me"],"names":{"them":"Anna"}})");
    // Dereferenced without a check; the folder writeItem made must load as an item.
    return *SessionItem::load(dir, std::nullopt, {});
}

SessionItem bareItem() {
    const auto dir = writeItem(
        kId, "p", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5)), [](SessionMeta& meta) {
            meta.kind = "text";
            meta.title = "Sama notatka";
        });
    return *SessionItem::load(dir, std::nullopt, {});
}

TEST(Exporter, DocumentsMatchTheGoldenFilesByteForByte) {
    const InterfaceLanguage polish("pl");
    const auto call = analysedCall();
    // The second argument picks the full document or the summary one, and each has its own golden
    // file.
    EXPECT_EQ(Exporter::html(call, true), TestHome::golden("export/call_full.html"));
    EXPECT_EQ(Exporter::markdown(call, true), TestHome::golden("export/call_full.md"));
    EXPECT_EQ(Exporter::html(call, false), TestHome::golden("export/call_summary.html"));
    EXPECT_EQ(Exporter::markdown(call, false), TestHome::golden("export/call_summary.md"));
}

TEST(Exporter, AnItemWithoutResultNoteOrTranscriptGivesTheShortDocuments) {
    const InterfaceLanguage polish("pl");
    const auto item = bareItem();
    EXPECT_EQ(Exporter::html(item, true), TestHome::golden("export/bare.html"));
    // Only the title heading and the Polish date line remain.
    EXPECT_EQ(Exporter::markdown(item, true),
        QStringLiteral("# Sama notatka\n\n_2 marca 2024 · 09:05_\n"));
}

TEST(Exporter, SpeakersThatDoNotMatchTheLinesGiveNoHeadings) {
    const InterfaceLanguage polish("pl");
    auto call = analysedCall();
    // The call was loaded before this write, so the test relies on the exporter reading
    // speakers.json when it exports; three segments for four lines give no headings.
    TestHome::writeFile(itemFile("speakers.json"), R"({"segments":["me","them","me"],"names":{}})");
    EXPECT_FALSE(Exporter::markdown(call, true).contains(QStringLiteral("**Ty**")));
    EXPECT_FALSE(Exporter::html(call, true).contains(QStringLiteral("class=\"s\"")));

    // Without transcript.srt the result's lines are used.
    QFile::remove(TestHome::path() + u'/' + itemFile("transcript.srt"));
    // The transcript file is likewise removed after loading, so the lines must come from the
    // result in memory; the two trailing spaces end the Markdown line with a hard break.
    call.result->transcript
        = QList<NoteResult::Line>{{QStringLiteral("0:07"), QStringLiteral("Z wyniku"), {}}};
    EXPECT_TRUE(Exporter::markdown(call, true).endsWith(QStringLiteral("`0:07` Z wyniku  \n")));
}

TEST(Exporter, EnglishInterfaceTakesHeadingsSpeakersAndMonthsFromTheEnglishTable) {
    const InterfaceLanguage english("en");
    const auto markdown = Exporter::markdown(analysedCall(), true);
    for (const auto* expected : {"_2 March 2024 · 09:05_", "## Summary", "## To do",
             "## Open questions", "## Transcript", "\n**You**\n", "\n**Anna**\n"}) {
        EXPECT_TRUE(markdown.contains(QString::fromUtf8(expected))) << expected;
    }
}

TEST(Exporter, ProposedFileNamesReplaceSlashesAndColons) {
    auto item = bareItem();
    item.meta.title = "Q1/Q2: plan";
    // "/" becomes "-" and ":" becomes a middle dot, and the extension is appended after a dot.
    EXPECT_EQ(Exporter::proposedFileName(item, "pdf"), QStringLiteral("Q1-Q2· plan.pdf"));
    EXPECT_EQ(Exporter::proposedFileName(item, "md"), QStringLiteral("Q1-Q2· plan.md"));
}

// Every word's box on every page, from pdftotext -bbox.
struct Word {
    // Pages count from zero, in the order pdftotext writes them.
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
};

QList<Word> wordsOf(const QString& pdf) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions returning
    // void; after a timeout the parse goes on with whatever output there is.
    EXPECT_TRUE(tool.waitForFinished(20000));
    const auto xhtml = QString::fromUtf8(tool.readAllStandardOutput());
    QList<Word> words;
    // Starts at -1 so that the first page tag makes it 0, and each word belongs to the last page
    // tag before it.
    int page = -1;
    // Matches either a page's opening tag or a whole word element, capturing its four coordinates
    // and its text as written in the XHTML, entities included.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto match = tag.globalMatch(xhtml); match.hasNext();) {
        const auto m = match.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(),
            m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}

TEST(Exporter, PdfIsA4WithTheTextInsideTheMargins) {
    const InterfaceLanguage polish("pl");
    Snapshot::useTheme();
    const auto dir = writeItem(
        kId, "p", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5)), [](SessionMeta& meta) {
            meta.kind = "import";
            meta.title = "Przegląd koszyka z klientem";
            meta.userNote = "Oddzwonić w piątek z nową wyceną.";
        });
    TestHome::writeFile(itemFile("result.json"), R"({
        "summary": "Klient chce uprościć koszyk: mniej kroków przed płatnością i wyraźniejszy przycisk zamówienia. Termin wdrożenia to koniec marca, a budżet zostaje bez zmian.",
        "keyPoints": ["Koszyk ma mieć jeden krok mniej", "Przycisk „Zamawiam” ma być większy"],
        "changeRequests": [{"id": "c1", "title": "Powiększ przycisk „Zamawiam”", "what": "co najmniej 48 px wysokości"}],
        "openQuestions": ["Czy płatność odroczona zostaje?"]
    })");
    QByteArray srt;
    // 160 long lines carry the PDF over several pages; the minute is i/6 and the second i*10%60,
    // so i = 13 gives "00:02:10,000".
    for (int i = 0; i < 160; ++i)
        srt += QStringLiteral(
            "%1\n00:%2:%3,000 --> 00:00:00,000\nLinijka %1: omawiamy kolejny krok "
            "koszyka i to, co klient zobaczy po kliknięciu.\n\n")
                   .arg(i + 1)
                   .arg(i / 6, 2, 10, QLatin1Char('0'))
                   .arg(i * 10 % 60, 2, 10, QLatin1Char('0'))
                   .toUtf8();
    TestHome::writeFile(itemFile("transcript.srt"), srt);
    const auto item = *SessionItem::load(dir, std::nullopt, {});

    const auto pdf = TestHome::path() + QStringLiteral("/eksport.pdf");
    ASSERT_TRUE(Exporter::writePDF(item, pdf));
    // QFile::copy does not overwrite, so the earlier copy is removed first.
    QFile::remove(Snapshot::folder() + QStringLiteral("/export.pdf"));
    QFile::copy(pdf, Snapshot::folder() + QStringLiteral("/export.pdf"));

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    const auto pdfInfo = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(pdfInfo.contains(QStringLiteral("595 x 842 pts (A4)"))) << qPrintable(pdfInfo);

    const auto words = wordsOf(pdf);
    ASSERT_FALSE(words.isEmpty());
    // The title is the first word of the first page.
    EXPECT_EQ(words.first().text, QStringLiteral("Przegląd"));
    int pages = 0;
    // Walks the pages from 0 until one has no words.
    for (int page = 0;; ++page) {
        QList<Word> onPage;
        for (const auto& word : words)
            if (word.page == page)
                onPage.append(word);
        if (onPage.isEmpty())
            break;
        ++pages;
        // Grows the bounding box of all the words on this page.
        double left = 1e9, top = 1e9, right = 0, bottom = 0;
        for (const auto& word : onPage) {
            left = std::min(left, word.xMin);
            top = std::min(top, word.yMin);
            right = std::max(right, word.xMax);
            bottom = std::max(bottom, word.yMax);
        }
        // The text block starts at the margins; glyph boxes stand a little inside the lines.
        EXPECT_NEAR(left, 52, 1.5) << "page " << page;
        EXPECT_NEAR(top, 48, 3) << "page " << page;
        // The right and bottom edges must stay within the 52-point side margins and the 48-point
        // top and bottom ones, with half a point of slack.
        EXPECT_LE(right, 595 - 52 + 0.5) << "page " << page;
        EXPECT_LE(bottom, 842 - 48 + 0.5) << "page " << page;
    }
    // At least three pages, so the margins are checked on pages after the first too.
    EXPECT_GE(pages, 3);

    // The first page as a picture, to look at.
    QProcess draw;
    const auto picture = Snapshot::folder() + QStringLiteral("/export_pdf_page1");
    // -singlefile names the picture without a page number, which the exists check below relies on.
    draw.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
            QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
            QStringLiteral("-singlefile"), pdf, picture});
    ASSERT_TRUE(draw.waitForFinished(20000));
    EXPECT_TRUE(QFile::exists(picture + QStringLiteral(".png")));
}

// Answers the next save panel with `path`, as a user typing it would.
struct SavePanelAnswer {
    // The timer fires every 20 ms; ticks with no file dialog as the active modal widget do
    // nothing.
    explicit SavePanelAnswer(const QString& path) {
        QObject::connect(&timer, &QTimer::timeout, [this, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Records the name the panel offered before it is overwritten.
            proposed = dialog->findChild<QLineEdit*>()->text();
            dialog->findChild<QLineEdit*>()->setText(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        timer.start(20);
    }
    // A member, so answering stops when the object leaves its scope.
    QTimer timer;
    QString proposed;
};

TEST(Exporter, AFailedSaveIsShownAndRevealsNothing) {
    const InterfaceLanguage polish("pl");
    writeConfig(configWith({project("p", "Projekt")}));
    const auto item = analysedCall();
    AppState state;
    QSignalSpy errors(&state, &AppState::errorShown);
    // Records what the save would reveal, so the test can check that nothing was.
    FileOpenerStandIn opener;

    // A folder that does not exist: the write fails.
    const auto missing = TestHome::path() + QStringLiteral("/brak/plan.md");
    {
        SavePanelAnswer answer(missing);
        Exporter::saveMarkdown(state, item, nullptr);
        // Only slashes and colons change; &, < and > stay in the proposed name.
        EXPECT_EQ(answer.proposed, QStringLiteral("Q1-Q2· plan & <budżet>.md"));
    }
    {
        SavePanelAnswer answer(TestHome::path() + QStringLiteral("/brak/plan.pdf"));
        const auto saved = Exporter::savePDF(state, item, nullptr);
        // savePDF returns something waited on until it finishes, so the PDF write can end after
        // the call returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 20000));
    }
    ASSERT_EQ(errors.size(), 2);
    for (const auto& error : errors)
        EXPECT_TRUE(error.at(0).toString().startsWith(QStringLiteral("Nie udało się zapisać: ")))
            << qPrintable(error.at(0).toString());
    EXPECT_FALSE(QFileInfo::exists(missing));
    // A short wait lets any reveal that would follow the failures arrive before the check.
    QTest::qWait(200);
    EXPECT_TRUE(opener.opened.isEmpty()) << "nothing is revealed after a failed save";

    // A folder that exists: the full Markdown is written.
    const auto saved = TestHome::path() + QStringLiteral("/plan.md");
    {
        SavePanelAnswer answer(saved);
        Exporter::saveMarkdown(state, item, nullptr);
    }
    // The Markdown save writes the full document, the same text as markdown(item, true), and
    // raises no new error.
    EXPECT_EQ(QString::fromUtf8(*FileIO::readBytes(saved)), Exporter::markdown(item, true));
    EXPECT_EQ(errors.size(), 2);
}

// Each save panel writes the file with the kind's extension, whatever name is typed; an existing
// file of the name as typed is left alone.
TEST(Exporter, TheFileSavedEndsInTheKindsExtension) {
    const InterfaceLanguage polish("pl");
    writeConfig(configWith({project("p", "Projekt")}));
    const auto item = analysedCall();
    AppState state;
    FileOpenerStandIn opener;
    TestHome::writeFile(QStringLiteral("notatka.txt"), "inny plik");
    const auto home = TestHome::path() + u'/';

    for (const auto* kind : {"md", "pdf"}) {
        for (const auto& name : saveNames(QString::fromLatin1(kind))) {
            SCOPED_TRACE(name.typed.toStdString());
            const auto written = home + name.written;
            ModalAnswers answers({ModalAnswers::typeName(name.typed)});
            if (QByteArray(kind) == "md") {
                Exporter::saveMarkdown(state, item, nullptr);
                // value_or turns a missing file into an empty array, so the comparison fails
                // instead of dereferencing nothing.
                EXPECT_EQ(QString::fromUtf8(FileIO::readBytes(written).value_or(QByteArray())),
                    Exporter::markdown(item, true));
            } else {
                const auto saved = Exporter::savePDF(state, item, nullptr);
                ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 20000));
                // A PDF file starts with "%PDF", which is enough to show that the file was written
                // as a PDF.
                EXPECT_TRUE(FileIO::readBytes(written).value_or(QByteArray()).startsWith("%PDF"));
            }
            // Exactly one modal answer is used for each save.
            EXPECT_EQ(answers.taken(), 1);
        }
    }
    // The file that existed before keeps its contents after every save.
    EXPECT_EQ(TestHome::readFile(QStringLiteral("notatka.txt")), "inny plik");
}

} // namespace
