/*
 * Checks that NoteResult reads and writes a note's JSON. decode() returns an empty optional when
 * the input is not a JSON object or any known field has the wrong type or lacks a required member.
 * It reads null fields as absent and skips unknown keys. encode() writes each set field under a
 * fixed key and omits unset ones, and decoding the output yields an equal result.
 */
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "library/note_result.h"

namespace {

// A single bad field rejects the whole document, never a partial result. Change requests need a
// string id and a title, transcript lines need text, speaker names must be strings and the
// confidence must be a number.
TEST(NoteResultDecode, AllOrNothing) {
    const struct {
        const char* name;
        QByteArray json;
        bool readable;
    } cases[] = {
        {"empty object", "{}", true},
        {"request with id and title only", R"({"changeRequests":[{"id":"1","title":"T"}]})", true},
        {"request without title", R"({"summary":"S","changeRequests":[{"id":"1"}]})", false},
        {"request without id", R"({"changeRequests":[{"title":"T"}]})", false},
        {"request with numeric id", R"({"changeRequests":[{"id":1,"title":"T"}]})", false},
        {"line without text", R"({"transcript":[{"time":"0:01"}]})", false},
        {"speaker name not a string", R"({"speakerNames":{"them":5}})", false},
        {"confidence as string", R"({"suggestionConfidence":"0.9"})", false},
        {"null fields read as absent", R"({"title":null,"keyPoints":null})", true},
        {"unknown keys ignored", R"({"extra":{"a":[1]}})", true},
        {"array", "[]", false},
        {"not JSON", "summary", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteResult::decode(c.json).has_value(), c.readable) << c.name;
}

TEST(NoteResultDecode, FieldsAndNumbers) {
    // Two change requests sharing id "1" are both kept, so decode does not merge requests by id.
    const auto result = NoteResult::decode(R"({
        "title":"Spotkanie","summary":"S","keyPoints":["a"],"openQuestions":[],
        "changeRequests":[{"id":"1","title":"T","acceptance":["ok"],"related":["2"]},
                          {"id":"1","title":"Again"}],
        "transcript":[{"time":"0:04","text":"Hej","screenshot":"screens/001.png"}],
        "suggestedProjectId":"pellix","suggestionConfidence":0.9,
        "speakerNames":{"them":"Onufry"},"isEmpty":false})");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->suggestionConfidence, 0.9);
    EXPECT_EQ(result->changeRequests->size(), 2);
    EXPECT_EQ(result->changeRequests->at(0).acceptance, QStringList{QStringLiteral("ok")});
    // A request without "location" leaves that optional field unset rather than empty.
    EXPECT_FALSE(result->changeRequests->at(1).location);
    EXPECT_EQ(result->speakerNames, (QMap<QString, QString>{{"them", "Onufry"}}));
    EXPECT_EQ(result->transcript->at(0).screenshot, QStringLiteral("screens/001.png"));
    // Encoding then decoding must give back an equal result, nested lists and the speaker map
    // included.
    EXPECT_EQ(NoteResult::decode(result->encode()), result);

    // An integer in JSON is accepted where a fractional confidence is expected.
    EXPECT_EQ(NoteResult::decode(R"({"suggestionConfidence":1})")->suggestionConfidence, 1.0);
}

TEST(NoteResultEncode, EveryFieldRoundTripsUnderItsKey) {
    // Eleven values fill a request, one for each key the test expects under changeRequests below.
    NoteResult::ChangeRequest request{QStringLiteral("CR-1"), QStringLiteral("Wycena"),
        QStringLiteral("Strona główna"), QStringLiteral("Co"), QStringLiteral("Dlaczego"),
        QStringLiteral("„cytat”"), QStringLiteral("0:04"), QStringLiteral("screens/001.png"),
        QStringList{QStringLiteral("działa")}, QStringLiteral("high"),
        QStringList{QStringLiteral("CR-2")}};
    NoteResult result;
    result.title = QStringLiteral("Spotkanie / plan");
    result.summary = QStringLiteral("S");
    result.keyPoints = QStringList{QStringLiteral("a")};
    result.changeRequests = QList{request};
    // An empty list that is set is still written under its key, unlike an unset field; the key
    // check below relies on this.
    result.openQuestions = QStringList{};
    result.transcript = QList<NoteResult::Line>{
        {QStringLiteral("0:04"), QStringLiteral("Hej"), QStringLiteral("screens/001.png")}};
    result.suggestedProjectId = QStringLiteral("pellix");
    result.suggestedGroupId = QStringLiteral("g-1");
    result.suggestionReason = QStringLiteral("R");
    result.suggestionConfidence = 0.75;
    result.speakerNames = QMap<QString, QString>{{QStringLiteral("them"), QStringLiteral("Ola")}};
    result.isEmpty = false;

    const auto bytes = result.encode();
    EXPECT_EQ(NoteResult::decode(bytes), result);
    const auto document = nlohmann::json::parse(bytes.toStdString());
    // The lambda gathers an object's key names into a set, so the comparisons ignore key order.
    const auto keys = [](const nlohmann::json& object) {
        std::set<std::string> names;
        for (const auto& [key, value] : object.items())
            names.insert(key);
        return names;
    };
    EXPECT_EQ(keys(document),
        (std::set<std::string>{"title", "summary", "keyPoints", "changeRequests", "openQuestions",
            "transcript", "suggestedProjectId", "suggestedGroupId", "suggestionReason",
            "suggestionConfidence", "speakerNames", "isEmpty"}));
    EXPECT_EQ(keys(document["changeRequests"][0]),
        (std::set<std::string>{"id", "title", "location", "what", "why", "quote", "time",
            "screenshot", "acceptance", "priority", "related"}));
    EXPECT_EQ(
        keys(document["transcript"][0]), (std::set<std::string>{"time", "text", "screenshot"}));
    // A default result has every field unset, so no key is written at all.
    EXPECT_EQ(NoteResult{}.encode(), "{}");
}

} // namespace
