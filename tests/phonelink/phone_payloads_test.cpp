/*
 * Checks what the phone link is sent about the library. It checks the feed of items against a
 * stored golden JSON file, the flat list of topics with their groups, and how a machine's product
 * name becomes the model name shown to the phone. The feed test first writes 45 items with varied
 * places, kinds, durations and result files, then reloads the sessions so the state sees them. The
 * topic test uses only the topics and groups that the PhoneLibrary fixture already holds.
 */
#include <QJsonArray>
#include <QJsonDocument>

#include "library/file_io.h"
#include "phone_library.h"
#include "phonelink/phone_payloads.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

namespace {

using Payloads = PhoneLibrary;

// 45 items a minute apart: every fifth in the inbox, the rest in "alfa" or its subgroup; some
// with a result, one being recorded, one being analysed, one synchronised from a design file.
void writeFortyFiveItems() {
    const QDateTime first(QDate(2024, 3, 2), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < 45; ++i) {
        // Ids are padded to two digits, so item 7 is "item-07" and ids sort in the order they were
        // written.
        const auto id = QStringLiteral("item-%1").arg(i, 2, 10, QLatin1Char('0'));
        const bool inbox = i % 5 == 0;
        // The place is picked by index: every fifth item (0, 5, … 40, nine in all) goes to the
        // inbox without a group. Other even indices go to the "g-2" group of "alfa", so i=2 lands
        // in g-2, while i=3 lands in "alfa" with no group.
        LibraryFixture::writeItem(i == 44 ? QStringLiteral("figma-abc") : id,
            inbox ? kInboxId : QStringLiteral("alfa"),
            inbox || i % 2 ? std::nullopt : std::optional(QStringLiteral("g-2")),
            first.addSecs(60 * i), [i](SessionMeta& meta) {
                // Indices divisible by three (0, 3, 6 …) are imports; all the others are notes.
                // Only every fourth item (0, 4, 8 …) gets a duration.
                meta.kind = i % 3 ? QStringLiteral("note") : QStringLiteral("import");
                if (i % 4 == 0)
                    meta.duration = 61.5;
            });
        // Each third item gets a full result with two change requests, one of them marked done in
        // state.json. Items with i % 3 == 1 get a title-only result, and the rest get no result
        // file.
        if (i % 3 == 0) {
            TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/result.json").arg(id),
                R"({"title":"Wynik","summary":"Krótko.","keyPoints":["a","b"],)"
                R"("openQuestions":["Kiedy?"],"changeRequests":[{"id":"cr-1","title":"Przycisk",)"
                R"("what":"Większy"},{"id":"cr-2","title":"Kolor"}]})");
            TestHome::writeFile(
                QStringLiteral("Vessamoor/sessions/%1/state.json").arg(id), R"({"done":["cr-2"]})");
        } else if (i % 3 == 1) {
            TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/result.json").arg(id),
                R"({"title":"Wynik"})");
        }
    }
}

TEST_F(Payloads, FeedMatchesTheGoldenFile) {
    writeFortyFiveItems();
    state->reloadSessions();
    const auto feed = PhonePayloads::feed(*state);
    // Five of the 45 written items are not in the feed, so it holds 40 entries.
    EXPECT_EQ(feed.size(), 40);
    const auto golden = FileIO::readBytes(TestHome::fixture(QStringLiteral("phonelink/feed.json")));
    ASSERT_TRUE(golden);
    // The whole arrays are compared, so every field and the order of entries must match the golden
    // file exactly.
    EXPECT_EQ(QJsonDocument::fromJson(*golden).array(), feed);
}

TEST_F(Payloads, TopicsListGroupsFlat) {
    const auto topics = PhonePayloads::topics(*state);
    // The fixture holds exactly two topics, and "alfa" comes first.
    ASSERT_EQ(topics.size(), 2);
    const auto alfa = topics[0].toObject();
    EXPECT_EQ(alfa.value("id"), "alfa");
    EXPECT_EQ(alfa.value("ai"), false);
    const auto groups = alfa.value("groups").toArray();
    ASSERT_EQ(groups.size(), 2);
    // A top-level group carries an explicit null parentId rather than leaving the key out.
    EXPECT_EQ(groups[0].toObject().value("parentId"), QJsonValue());
    EXPECT_EQ(groups[1].toObject().value("parentId"), "g-1");
    // The nested group sits beside its parent in the same flat array, with its full path worked
    // out by the state.
    EXPECT_EQ(groups[1].toObject().value("path"), state->pathName("alfa", QStringLiteral("g-2")));
    // A topic without groups still has a "groups" key, holding an empty array; a missing key would
    // not compare equal here.
    EXPECT_EQ(topics[1].toObject().value("groups"), QJsonArray());
}

// A trailing newline is trimmed, a bracketed part is dropped and control bytes are removed. When
// nothing readable remains, or the bytes are not valid text, the fixed fallback name is returned.
TEST(PhoneModel, FromProductName) {
    struct Case {
        QByteArray productName;
        QString model;
    };
    const QList<Case> cases{
        {"ThinkPad X1 Carbon Gen 9\n", "ThinkPad X1 Carbon Gen 9"},
        {"Standard PC (Q35 + ICH9, 2009)\n", "Standard PC"},
        {"\x01"
         "Box\x02",
            "Box"},
        {"(only brackets)", "Mac"},
        {"", "Mac"},
        {"\xff\xfe bad", "Mac"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(PhonePayloads::modelFromProductName(test.productName), test.model);
}

} // namespace
