#include <gtest/gtest.h>

#include "library/note_result.h"

namespace {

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
    EXPECT_FALSE(result->changeRequests->at(1).location);
    EXPECT_EQ(result->speakerNames, (QMap<QString, QString>{{"them", "Onufry"}}));
    EXPECT_EQ(result->transcript->at(0).screenshot, QStringLiteral("screens/001.png"));
    EXPECT_EQ(NoteResult::decode(result->encode()), result);

    EXPECT_EQ(NoteResult::decode(R"({"suggestionConfidence":1})")->suggestionConfidence, 1.0);
}

} // namespace
