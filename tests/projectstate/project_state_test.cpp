/*
 * Tests the JSON codec of ProjectState and StateProposal, encoding through Json::write into
 * ordered_json and decoding from bytes, along with equality and hashing. Keys come out in
 * declaration order whatever order they were read in. Absent optional fields are left out, while
 * empty strings and empty lists are kept. Any wrong type or missing required field makes the whole
 * decode fail rather than yield a partial record.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "projectstate/project_state.h"
#include "projectstate/state_proposal.h"

using nlohmann::ordered_json;

namespace {

// ordered_json keeps insertion order in dump(), so the tests can compare exact strings.
template <class T> std::string encoded(const T& value) {
    ordered_json j;
    Json::write(j, value);
    return j.dump();
}

// One source with both fields, one with only a label, and one with neither.
QList<ProjectState::Source> sources() {
    return {{QStringLiteral("2024-05-06_101500_dom"), QStringLiteral("Rozmowa z Olą")},
        {std::nullopt, QStringLiteral("mail")}, {}};
}

// Every record type with every field present, and a second copy with only required fields.
ProjectState fullState() {
    ProjectState state;
    state.summary = QStringLiteral("Remont idzie zgodnie z planem / etap 2");
    state.budget = 12000.5;
    state.areas = QList<ProjectState::Area>{
        {"a1", "Kuchnia", QStringLiteral("w toku"), QStringLiteral("Szafki"),
            QStringLiteral("wczoraj"), sources()},
        {"a2", "Łazienka", std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    // The empty notes string must survive a round trip as an empty string rather than disappear.
    state.people
        = QList<ProjectState::Person>{{"p1", "Ola", QStringLiteral("architektka"),
                                          QStringLiteral("ola@example.com"), QStringLiteral("")},
            {"p2", "Jan", std::nullopt, std::nullopt, std::nullopt}};
    state.commitments = QList<ProjectState::Commitment>{
        {"c1", QStringLiteral("Jan"), "Wycena płytek", QStringLiteral("piątek"), true,
            QStringLiteral("Łazienka"), QList<ProjectState::Source>{}},
        {"c2", std::nullopt, "Projekt", std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    state.decisions = QList<ProjectState::Decision>{
        {"d1", "Płytki szare", QStringLiteral("Łazienka"), QStringLiteral("3 maja"), sources()},
        {"d2", "Bez wyspy", std::nullopt, std::nullopt, std::nullopt}};
    state.costs = QList<ProjectState::Cost>{
        {"k1", "Płytki", 2400.0, QStringLiteral("EUR"), QStringLiteral("szacunek"),
            QStringLiteral("Łazienka"), sources()},
        {"k2", "Szafki", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    state.conflicts = QList<ProjectState::Conflict>{
        {"x1", "Termin: maj czy czerwiec?", sources()}, {"x2", "Kolor", std::nullopt}};
    // An empty question string stays in the list too.
    state.openQuestions = QStringList{QStringLiteral("Kto odbiera?"), QString()};
    state.updatedAt = QStringLiteral("2024-05-06");
    return state;
}

TEST(ProjectStateCodec, RoundTripOfEveryRecordType) {
    const auto state = fullState();
    // Kept as bytes so the same encoding can be searched for null below: absent fields must be
    // left out, never written as null.
    const auto stateBytes = QByteArray::fromStdString(encoded(state));
    EXPECT_EQ(ProjectState::decode(stateBytes), state);

    StateProposal proposal;
    proposal.changes
        = QList<StateProposal::Change>{{QStringLiteral("decision"), QStringLiteral("Płytki szare")},
            {std::nullopt, QStringLiteral("Nowa osoba")}};
    proposal.state = state;
    proposal.basedOn = QStringList{QStringLiteral("2024-05-06_101500_dom")};
    EXPECT_EQ(StateProposal::decode(QByteArray::fromStdString(encoded(proposal))), proposal);

    // An empty object decodes to a default state, and a default state encodes back to an empty
    // object.
    EXPECT_EQ(ProjectState::decode("{}"), ProjectState{});
    EXPECT_EQ(encoded(ProjectState{}), "{}");
    EXPECT_FALSE(stateBytes.contains("null"));
}

TEST(ProjectStateCodec, KeysInDeclarationOrderAbsentLeftOutEmptyKept) {
    // The second commitment shows that only id and what are required. A source with only a label
    // writes just that label. A proposal without changes still writes an empty basedOn, since
    // empty lists are kept, and the amount 2400.0 is written as 2400.
    const struct {
        std::string json;
        std::string expected;
    } cases[] = {
        {encoded(fullState().commitments->at(0)),
            R"({"id":"c1","who":"Jan","what":"Wycena płytek","due":"piątek","done":true,)"
            R"("area":"Łazienka","sources":[]})"},
        {encoded(fullState().commitments->at(1)), R"({"id":"c2","what":"Projekt"})"},
        {encoded(fullState().costs->at(0).sources->at(1)), R"({"label":"mail"})"},
        {encoded(fullState().costs->at(0)),
            R"({"id":"k1","item":"Płytki","amount":2400,"currency":"EUR","status":"szacunek",)"
            R"("area":"Łazienka","sources":[{"itemId":"2024-05-06_101500_dom","label":"Rozmowa z )"
            R"(Olą"},{"label":"mail"},{}]})"},
        {encoded(fullState().people->at(0)),
            R"({"id":"p1","name":"Ola","role":"architektka","contact":"ola@example.com","notes":""})"},
        {encoded(StateProposal{std::nullopt, ProjectState{}, QStringList{}}),
            R"({"state":{},"basedOn":[]})"},
        {encoded(StateProposal::Change{QStringLiteral("cost"), QStringLiteral("a/b")}),
            R"({"type":"cost","text":"a/b"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.json, c.expected);

    // The top level keeps the declared order too, whatever the order in the file read.
    const auto reordered = ProjectState::decode(
        R"({"updatedAt":"x","openQuestions":[],"budget":1,"summary":"s","areas":[]})");
    ASSERT_TRUE(reordered);
    EXPECT_EQ(encoded(*reordered),
        R"({"summary":"s","budget":1,"areas":[],"openQuestions":[],"updatedAt":"x"})");
}

// One decode input and whether it should produce a value. The state table and the proposal table
// both use it.
struct DecodeCase {
    const char* name;
    const char* json;
    bool readable;
};

TEST(ProjectStateCodec, StateDecodesAllOrNothing) {
    // Numbers decode only from JSON numbers, integer or decimal, and booleans only from true or
    // false. A null optional field counts as absent, but a null required field fails. Keys match
    // case-sensitively, so openquestions is an ignored unknown key. Non-object top levels,
    // truncated text, empty input and invalid UTF-8 all fail.
    const DecodeCase cases[] = {
        {"integer budget", R"({"budget":12000})", true},
        {"decimal budget", R"({"budget":12000.5})", true},
        {"budget as string", R"({"budget":"12000"})", false},
        {"budget as boolean", R"({"budget":true})", false},
        {"done null is absent", R"({"commitments":[{"id":"c","what":"w","done":null}]})", true},
        {"done as string", R"({"commitments":[{"id":"c","what":"w","done":"yes"}]})", false},
        {"done as number", R"({"commitments":[{"id":"c","what":"w","done":1}]})", false},
        {"commitment without what", R"({"commitments":[{"id":"c"}]})", false},
        {"commitment without id", R"({"commitments":[{"what":"w"}]})", false},
        {"area without name", R"({"areas":[{"id":"a"}]})", false},
        {"area with null name", R"({"areas":[{"id":"a","name":null}]})", false},
        {"person without name", R"({"people":[{"id":"p"}]})", false},
        {"person with numeric id", R"({"people":[{"id":1,"name":"n"}]})", false},
        {"decision without text", R"({"decisions":[{"id":"d"}]})", false},
        {"conflict without text", R"({"conflicts":[{"id":"x"}]})", false},
        {"cost without item", R"({"costs":[{"id":"k"}]})", false},
        {"cost amount as string", R"({"costs":[{"id":"k","item":"i","amount":"5"}]})", false},
        {"source with numeric label",
            R"({"areas":[{"id":"a","name":"n","sources":[{"label":5}]}]})", false},
        {"source that is a string", R"({"conflicts":[{"id":"x","text":"t","sources":["s"]}]})",
            false},
        {"question that is a number", R"({"openQuestions":["a",2]})", false},
        {"areas as object", R"({"areas":{}})", false},
        {"summary null is absent", R"({"summary":null})", true},
        {"unknown keys ignored", R"({"openquestions":5,"extra":{"a":[1]}})", true},
        {"top level array", "[]", false},
        {"top level string", R"("x")", false},
        {"truncated", R"({"summary":"a")", false},
        {"empty file", "", false},
        {"invalid UTF-8", "{\"summary\":\"\xff\"}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectState::decode(c.json).has_value(), c.readable) << c.name;
}

TEST(ProjectStateCodec, ProposalDecodesAllOrNothing) {
    // A proposal needs a state object, while changes and basedOn are optional. A change needs
    // text, but a null type counts as absent. A broken state inside fails the whole proposal.
    const DecodeCase cases[] = {
        {"only an empty state", R"({"state":{}})", true},
        {"without state", R"({"changes":[]})", false},
        {"null state", R"({"state":null})", false},
        {"state as array", R"({"state":[]})", false},
        {"change without text", R"({"state":{},"changes":[{"type":"cost"}]})", false},
        {"change with null type", R"({"state":{},"changes":[{"type":null,"text":"t"}]})", true},
        {"broken state inside", R"({"state":{"areas":[{"id":"a"}]}})", false},
        {"basedOn holding a number", R"({"state":{},"basedOn":["a",1]})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StateProposal::decode(c.json).has_value(), c.readable) << c.name;

    const auto onlyState = StateProposal::decode(R"({"state":{}})");
    ASSERT_TRUE(onlyState);
    EXPECT_FALSE(onlyState->changes);
    EXPECT_FALSE(onlyState->basedOn);
    EXPECT_EQ(onlyState->state, ProjectState{});
}

TEST(ProjectStateCodec, ValuesAndIdentity) {
    const auto budget = ProjectState::decode(R"({"budget":12000,"openQuestions":[]})");
    ASSERT_TRUE(budget);
    // An integer in the file compares equal to the same value as a double.
    EXPECT_EQ(budget->budget, 12000.0);
    // openquestions differs from the real key only by case, so it is ignored and the field stays
    // absent.
    EXPECT_FALSE(ProjectState::decode(R"({"openquestions":["a"]})")->openQuestions);

    // A key the record does not define disappears on the next write.
    const auto withExtra = ProjectState::decode(
        R"({"commitments":[{"id":"c","what":"w","priority":"high","done":false}]})");
    ASSERT_TRUE(withExtra);
    EXPECT_EQ(encoded(*withExtra), R"({"commitments":[{"id":"c","what":"w","done":false}]})");

    // An empty list differs from an absent one in both equality and encoding.
    ProjectState emptyAreas;
    emptyAreas.areas = QList<ProjectState::Area>{};
    EXPECT_NE(emptyAreas, ProjectState{});
    EXPECT_EQ(encoded(emptyAreas), R"({"areas":[]})");

    // A source with an empty label is not equal to one with no label.
    ProjectState::Source emptyLabel{std::nullopt, QString()};
    EXPECT_NE(emptyLabel, ProjectState::Source{});

    const StateProposal::Change change{QStringLiteral("cost"), QStringLiteral("Nowa wycena")};
    // Duplicates collapse in a QSet, so equal values must hash alike. A change without a type is
    // distinct from the same text with a type.
    const QSet<StateProposal::Change> changes{
        change, change, {std::nullopt, QStringLiteral("Nowa wycena")}};
    EXPECT_EQ(changes.size(), 2);
    const QSet<ProjectState::Source> unique{sources()[0], sources()[0], sources()[2]};
    EXPECT_EQ(unique.size(), 2);
}

} // namespace
