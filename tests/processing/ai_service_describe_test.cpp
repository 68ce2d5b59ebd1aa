/*
 * Checks AIService::describe, which turns a SessionItem into a named document for the AI. The
 * document opens with a header of id, kind, date, title and optional user note. Analysis sections
 * from the item's result follow, and then content taken from a transcript, body.txt or text.txt,
 * cut at a character limit. SetUp selects Polish and prepares a text item whose folder sits in the
 * temporary home. TearDown clears the language setting.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "library/localization.h"
#include "library/session_item.h"
#include "processing/ai_service.h"
#include "support/test_home.h"

namespace {

class Describe : public ::testing::Test {
protected:
    void SetUp() override {
        // The language is a global setting, so TearDown resets it and later tests do not inherit
        // Polish.
        UILang::setSetting(QStringLiteral("pl"));
        QDir().mkpath(TestHome::path() + QStringLiteral("/item"));
        item.id = QStringLiteral("2024-05-01_090500_web");
        item.dir = TestHome::path() + QStringLiteral("/item");
        item.meta.id = item.id;
        item.meta.projectId = QStringLiteral("web");
        item.meta.kind = QStringLiteral("text");
        // The 30 seconds are dropped: the header shows the date as 09:05.
        item.meta.startedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 5, 30), Qt::LocalTime);
        item.meta.title = QStringLiteral("Rozmowa z klientem");
    }
    void TearDown() override { UILang::setSetting(QString()); }

    static void write(const char* name, const QByteArray& contents) {
        TestHome::writeFile(QStringLiteral("item/") + QString::fromLatin1(name), contents);
    }

    // The header expected for SetUp's defaults, with kind "text" shown as "Tekst".
    const QString header = QStringLiteral("id: 2024-05-01_090500_web\nrodzaj: Tekst\n"
                                          "data: 2024-05-01 09:05\ntytuł: Rozmowa z klientem\n");
    SessionItem item;
};

TEST_F(Describe, RendersHeaderAnalysisAndTranscript) {
    item.meta.kind = QStringLiteral("note");
    item.meta.userNote = QStringLiteral("dzwonił w sprawie sklepu");
    NoteResult result;
    // A summary set to an empty value still produces its "podsumowanie: " line.
    result.summary = QString();
    result.keyPoints = QStringList{QStringLiteral("większy przycisk"), QStringLiteral("mail")};
    NoteResult::ChangeRequest done;
    done.id = QStringLiteral("CR1");
    done.title = QStringLiteral("Przycisk");
    done.what = QStringLiteral("powiększyć „Zamów”");
    NoteResult::ChangeRequest open;
    open.id = QStringLiteral("CR2");
    open.title = QStringLiteral("Mail");
    result.changeRequests = QList{done, open};
    result.openQuestions = QStringList{QStringLiteral("do piątku?")};
    item.result = result;
    // doneCRs marks CR1 "[zrobione]" and leaves CR2 "[otwarte]"; CR2 has no "what", so it has no
    // dash part.
    item.doneCRs = {QStringLiteral("CR1")};
    // Each cue becomes "[m:ss] text" with its lines joined by a space, so 00:01:05,120 gives
    // "[1:05]"; the transcript wins over text.txt.
    write("transcript.srt",
        "1\n00:00:01,000 --> 00:00:03,000\nDzień dobry,\nmówi Ksawery\n\n"
        "2\n00:01:05,120 --> 00:01:07,000\nPrzycisk jest za mały.\n");
    write("text.txt", "not used when a transcript exists");

    // 4000 is far above this content's length, so nothing is cut.
    const auto doc = AIService::describe(item, 4000);
    EXPECT_EQ(doc.name, QStringLiteral("Materiał 2024-05-01_090500_web — Rozmowa z klientem"));
    EXPECT_EQ(doc.text,
        QStringLiteral("id: 2024-05-01_090500_web\nrodzaj: Notatka głosowa\n"
                       "data: 2024-05-01 09:05\ntytuł: Rozmowa z klientem\n"
                       "opis użytkownika: dzwonił w sprawie sklepu\n"
                       "\npodsumowanie: \n"
                       "najważniejsze:\n- większy przycisk\n- mail\n"
                       "zadania/zmiany:\n- CR1 Przycisk — powiększyć „Zamów” [zrobione]\n"
                       "- CR2 Mail [otwarte]\n"
                       "otwarte pytania:\n- do piątku?\n"
                       "\ntreść:\n[0:01] Dzień dobry, mówi Ksawery\n"
                       "[1:05] Przycisk jest za mały."));
}

TEST_F(Describe, EmptySectionsAreLeftOutAndBodyTextWinsOverText) {
    item.meta.userNote = QString();
    // An empty result with no key points adds no analysis block, so only the header and the
    // content remain.
    item.result = NoteResult{};
    item.result->keyPoints = QStringList{};
    write("text.txt", "Treść wklejona");
    EXPECT_EQ(
        AIService::describe(item, 4000).text, header + QStringLiteral("\ntreść:\nTreść wklejona"));
    // Once body.txt exists it replaces text.txt as the content.
    write("body.txt", "Treść maila");
    EXPECT_EQ(
        AIService::describe(item, 4000).text, header + QStringLiteral("\ntreść:\nTreść maila"));
}

TEST_F(Describe, NothingToReadLeavesOnlyTheHeader) {
    // An empty transcript and an unreadable text.txt leave no content section at all.
    write("transcript.srt", "");
    write("text.txt", "\xff\xfe\xfd");
    EXPECT_EQ(AIService::describe(item, 4000).text, header);
}

TEST_F(Describe, ContentIsCutAtTheLimitInCharacters) {
    // "👍🏽" is one character of four UTF-16 units.
    const auto text = QStringLiteral("ab👍🏽d");
    write("text.txt", text.toUtf8());
    const struct {
        int limit;
        QString content;
    } cases[] = {
        {4, QStringLiteral("ab👍🏽d")},
        {5, QStringLiteral("ab👍🏽d")},
        {3, QStringLiteral("ab👍🏽\n[…skrócono]")},
        {2, QStringLiteral("ab\n[…skrócono]")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIService::describe(item, c.limit).text,
            header + QStringLiteral("\ntreść:\n") + c.content)
            << c.limit;
}

} // namespace
