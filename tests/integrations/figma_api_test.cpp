/*
 * Tests FigmaAPI against a local HTTP server from FigmaStandIn: parsing of links, error texts, how
 * JSON replies fall back field by field and entry by entry, how file keys are encoded into the
 * path, the rules for render URLs, and checks on downloaded images. Each API call is a coroutine
 * that QCoro::waitFor runs to the end before the result is checked. Inside the fixture, reply()
 * routes a path to a canned response, and a later route for the same path answers in place of the
 * earlier one, so a loop can send several cases to one path. The fixture holds Polish as the
 * interface language, so generic fallback names come out in Polish.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include <QCoro/QCoroTask>

#include "figma_stand_in.h"
#include "integrations/figma_api.h"
#include "support/interface_language.h"

namespace {

using Kind = FigmaAPI::LinkTarget::Kind;

// The token each call sends; the tests check it appears as the X-Figma-Token header only on API
// requests.
const QString kToken = QStringLiteral("figd_test");

class FigmaApiTest : public ::testing::Test {
protected:
    // Routes GET requests for `path` to one fixed response.
    void reply(const QString& path, LocalHttpServer::Response response) {
        figma.server.route("GET", path, response);
    }
    FigmaStandIn figma;
    // Fallback labels such as "konto Figma" depend on this language being active.
    InterfaceLanguage polish{"pl"};
};

// A file link wins over any project or team part that follows it, and a project wins over a team.
// A keyword with no id after it does not count. Blank text and "Project" with a capital letter
// give no target, so matching is case-sensitive.
TEST(FigmaLinkTarget, FileBeforeProjectBeforeTeam) {
    const struct {
        const char* link;
        std::optional<FigmaAPI::LinkTarget> target;
    } cases[] = {
        {"https://www.figma.com/design/AbC/Makieta?node-id=1-2", {{Kind::file, "AbC"}}},
        {"https://www.figma.com/files/team/9/project/77/Ekrany?fuid=1", {{Kind::project, "77"}}},
        {"https://www.figma.com/files/project/77?fuid=1", {{Kind::project, "77"}}},
        {"https://www.figma.com/files/team/123456/Zespol", {{Kind::team, "123456"}}},
        {"https://www.figma.com/files/team/5?x=1", {{Kind::team, "5"}}},
        {"https://www.figma.com/files/project/?x/team/5", {{Kind::team, "5"}}},
        {"https://www.figma.com/files/project", std::nullopt},
        {"https://www.figma.com/files/team/", std::nullopt},
        {"https://www.figma.com/design/K1/x/project/77", {{Kind::file, "K1"}}},
        {"   ", std::nullopt},
        {"https://www.figma.com/Project/77", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FigmaAPI::target(QString::fromUtf8(c.link)), c.target) << c.link;
}

// The status and Figma's message are joined with a space, so an empty message leaves the trailing
// space in place.
TEST(FigmaErrorText, NamesStatusAndFigmasMessage) {
    InterfaceLanguage english("en");
    EXPECT_EQ(FigmaError::http(404, QStringLiteral("Not found")).description(),
        QStringLiteral("Figma API: 404 Not found"));
    EXPECT_EQ(FigmaError::http(500, QString()).description(), QStringLiteral("Figma API: 500 "));
    EXPECT_EQ(FigmaError::noToken().description(),
        QStringLiteral("Figma isn't connected (Settings → Connections)."));
    EXPECT_EQ(FigmaError::badLink().description(),
        QStringLiteral("I don't recognize this Figma file link."));
}

// The label is the email when it is a string, otherwise the handle, otherwise a generic name. A
// numeric email, an empty body and a top-level array all end in a fallback instead of an error.
TEST_F(FigmaApiTest, AccountLabelFallsBackFromEmailToHandleToAGenericName) {
    const struct {
        QByteArray body;
        const char* label;
    } cases[] = {
        {R"({"email": "ola@example.com", "handle": "ola"})", "ola@example.com"},
        {R"({"email": 7, "handle": "ola"})", "ola"},
        {R"({"id": "1"})", "konto Figma"},
        {"", "konto Figma"},
        {"[1, 2]", "konto Figma"},
    };
    for (const auto& c : cases) {
        reply(QStringLiteral("/v1/me"), {200, c.body});
        const auto label = QCoro::waitFor(FigmaAPI::me(kToken));
        ASSERT_TRUE(label.value.has_value()) << c.body.constData();
        EXPECT_EQ(*label.value, QString::fromUtf8(c.label)) << c.body.constData();
    }
    // Only the last request is checked for the header, but each loop case went through the same
    // call.
    const auto& request = figma.server.requests().last();
    EXPECT_EQ(request.header("X-Figma-Token"), kToken.toUtf8());
}

// The message comes from a string "err", else from "message"; a numeric "err" is skipped. A body
// that is not JSON leaves only the status.
TEST_F(FigmaApiTest, FailuresCarryStatusAndFigmasText) {
    const struct {
        LocalHttpServer::Response response;
        const char* text;
    } cases[] = {
        {{403, R"({"status": 403, "err": "Invalid token"})"}, "Figma API: 403 Invalid token"},
        {{429, R"({"message": "Slow down"})"}, "Figma API: 429 Slow down"},
        {{500, "<html>oops</html>", "text/html"}, "Figma API: 500 "},
        {{404, R"({"err": 1, "message": "Gone"})"}, "Figma API: 404 Gone"},
    };
    for (const auto& c : cases) {
        reply(QStringLiteral("/v1/me"), c.response);
        const auto label = QCoro::waitFor(FigmaAPI::me(kToken));
        ASSERT_FALSE(label.value.has_value());
        EXPECT_EQ(label.value.error().description(), QString::fromUtf8(c.text));
    }

    // Pointing the API root at an address nobody answers yields a transport error instead of an
    // HTTP one, and its text must not be empty.
    QSettings().setValue(FigmaAPI::apiRootKey, LocalHttpServer::deadUrl().toString());
    const auto dead = QCoro::waitFor(FigmaAPI::me(kToken));
    ASSERT_FALSE(dead.value.has_value());
    EXPECT_EQ(dead.value.error().kind, FigmaError::Kind::transport);
    EXPECT_FALSE(dead.value.error().description().isEmpty());
}

// A key holding "/", "?", "#" and a space is encoded into a single path segment, so it can neither
// split the path nor add a query item. The route for the split path therefore never answers, and
// the call ends with 404.
TEST_F(FigmaApiTest, KeysStayOnePathSegment) {
    reply(QStringLiteral("/v1/files/a/b"), {200, R"({"name": "zły plik"})"});
    const auto name = QCoro::waitFor(FigmaAPI::fileName(QStringLiteral("a/b?x=1#f g"), kToken));
    ASSERT_EQ(figma.server.requests().size(), 1);
    const auto& request = figma.server.requests().first();
    // The stand-in shows the path decoded: the whole key arrived inside it.
    EXPECT_EQ(request.path, QStringLiteral("/v1/files/a/b?x=1#f g"));
    // The file name is fetched with depth 1, so only the top of the document is asked for.
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("depth")), QStringLiteral("1"));
    EXPECT_FALSE(request.query.hasQueryItem(QStringLiteral("x")));
    ASSERT_FALSE(name.value.has_value()) << "the route of the split path is never reached";
    EXPECT_EQ(name.value.error().status, 404);
}

// A file with no name gets the Polish fallback name. A project entry needs a string key; an entry
// without a name is named by its key, while other kinds of entry are dropped one by one without
// failing the list.
TEST_F(FigmaApiTest, FileNameAndFolderListsFallBackPerEntry) {
    reply(QStringLiteral("/v1/files/K"), {200, "{}"});
    EXPECT_EQ(*QCoro::waitFor(FigmaAPI::fileName(QStringLiteral("K"), kToken)).value,
        QStringLiteral("Plik z Figmy"));

    reply(QStringLiteral("/v1/projects/77/files"),
        {200,
            R"({"name": "Ekrany", "files": [{"key": "A", "name": "Aplikacja"}, {"name": "bez klucza"},
                  {"key": "B"}, "tekst", {"key": 5}]})"});
    const auto files = *QCoro::waitFor(FigmaAPI::projectFiles(QStringLiteral("77"), kToken)).value;
    EXPECT_EQ(files.name, QStringLiteral("Ekrany"));
    EXPECT_EQ(files.files,
        (QList<FigmaLink>{{QStringLiteral("A"), QStringLiteral("Aplikacja")},
            {QStringLiteral("B"), QStringLiteral("B")}}));

    // When "files" is not an array the list is empty and the folder gets the fallback name
    // "Folder".
    reply(QStringLiteral("/v1/projects/78/files"), {200, R"({"files": {"key": "A"}})"});
    const auto empty = *QCoro::waitFor(FigmaAPI::projectFiles(QStringLiteral("78"), kToken)).value;
    EXPECT_EQ(empty.name, QStringLiteral("Folder"));
    EXPECT_TRUE(empty.files.isEmpty());
}

// Whole-number ids come back as their full decimal text, even ones larger than a double holds
// exactly, and negative or string ids are kept as given. 3.0 becomes "3", while 2.5 and a missing
// id drop the entry; without a name, the id is used.
TEST_F(FigmaApiTest, TeamProjectIdsKeepEveryDigit) {
    reply(QStringLiteral("/v1/teams/9/projects"),
        {200, R"({"projects": [{"id": 18446744073709551615, "name": "Duży"},
                  {"id": 9007199254740993}, {"id": -4, "name": "Ujemny"}, {"id": "s1", "name": "Tekst"},
                  {"id": 2.5}, {"name": "bez id"}, {"id": 3.0, "name": "Całkowity"}]})"});
    const auto team = *QCoro::waitFor(FigmaAPI::teamProjects(QStringLiteral("9"), kToken)).value;
    // The team's name is not in this reply, so the fallback "Team" is used.
    EXPECT_EQ(team.name, QStringLiteral("Team"));
    EXPECT_EQ(team.projects,
        (QList<FigmaAPI::Folder>{{QStringLiteral("18446744073709551615"), QStringLiteral("Duży")},
            {QStringLiteral("9007199254740993"), QStringLiteral("9007199254740993")},
            {QStringLiteral("-4"), QStringLiteral("Ujemny")},
            {QStringLiteral("s1"), QStringLiteral("Tekst")},
            {QStringLiteral("3"), QStringLiteral("Całkowity")}}));
}

// Only entries that sit directly on a page, have a string id and have the type "FRAME" or
// "SECTION" in capitals are kept. A nested frame, groups, components, a numeric id and a lowercase
// type are all skipped; an unnamed section takes its id as name.
TEST_F(FigmaApiTest, FramesAreTheFramesAndSectionsDirectlyOnPages) {
    reply(QStringLiteral("/v1/files/K"), {200, R"({"name": "Aplikacja", "document": {"children": [
        {"name": "Start", "children": [
            {"id": "1:1", "type": "FRAME", "name": "Logowanie",
             "children": [{"id": "1:9", "type": "FRAME", "name": "zagnieżdżona"}]},
            {"id": "1:2", "type": "GROUP", "name": "Grupa"},
            {"id": "1:3", "type": "COMPONENT", "name": "Przycisk"},
            {"id": "1:4", "type": "SECTION"},
            {"id": 15, "type": "FRAME", "name": "liczbowe id"},
            {"id": "1:5", "type": "frame", "name": "mała litera"}]},
        {"children": [{"id": "2:1", "type": "FRAME", "name": "Bez strony"}]},
        "nie strona"]}})"});
    const auto file = *QCoro::waitFor(FigmaAPI::frames(QStringLiteral("K"), kToken)).value;
    // A page without a name gives its frames an empty page name, and a page that is not an object
    // is skipped.
    EXPECT_EQ(file.name, QStringLiteral("Aplikacja"));
    EXPECT_EQ(file.frames,
        (QList<FigmaFrame>{
            {QStringLiteral("1:1"), QStringLiteral("Logowanie"), QStringLiteral("Start")},
            {QStringLiteral("1:4"), QStringLiteral("1:4"), QStringLiteral("Start")},
            {QStringLiteral("2:1"), QStringLiteral("Bez strony"), QString()}}));
    // Frames are fetched with depth 2, which reaches pages and what lies directly on them.
    EXPECT_EQ(figma.server.requests().last().query.queryItemValue(QStringLiteral("depth")),
        QStringLiteral("2"));

    // An empty body is not an error: the file gets the fallback name "Figma" and no frames.
    reply(QStringLiteral("/v1/files/E"), {200, ""});
    const auto empty = *QCoro::waitFor(FigmaAPI::frames(QStringLiteral("E"), kToken)).value;
    EXPECT_EQ(empty.name, QStringLiteral("Figma"));
    EXPECT_TRUE(empty.frames.isEmpty());
}

// The ids are joined with commas and encoded so that "&x=y" stays inside the ids value instead of
// becoming its own query item. Only string URLs are kept; null and numeric values drop their ids.
TEST_F(FigmaApiTest, RendersDropIdsWithoutAnImage) {
    figma.server.route("GET", QStringLiteral("/v1/images/K"),
        [](const LocalHttpServer::Request& request) -> LocalHttpServer::Response {
            EXPECT_EQ(request.query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded),
                QStringLiteral("1:2,3:4&x=y"));
            EXPECT_EQ(
                request.query.queryItemValue(QStringLiteral("format")), QStringLiteral("png"));
            EXPECT_EQ(request.query.queryItemValue(QStringLiteral("scale")), QStringLiteral("1"));
            EXPECT_FALSE(request.query.hasQueryItem(QStringLiteral("x")));
            return {200,
                R"({"images": {"1:2": null, "3:4&x=y": "https://img.example/a.png", "5:6": 7}})"};
        });
    const auto urls = QCoro::waitFor(FigmaAPI::renders(
        QStringLiteral("K"), {QStringLiteral("1:2"), QStringLiteral("3:4&x=y")}, kToken));
    ASSERT_TRUE(urls.value.has_value());
    EXPECT_EQ(*urls.value,
        (QHash<QString, QString>{
            {QStringLiteral("3:4&x=y"), QStringLiteral("https://img.example/a.png")}}));

    // When "images" is an array rather than an object, the result is an empty map instead of a
    // failure.
    reply(QStringLiteral("/v1/images/L"), {200, R"({"images": ["https://img.example/a.png"]})"});
    EXPECT_TRUE(
        QCoro::waitFor(FigmaAPI::renders(QStringLiteral("L"), {QStringLiteral("1:2")}, kToken))
            .value->isEmpty());
}

// A 302 to another server fails the call, and that server receives no request, so the token goes
// nowhere else.
TEST_F(FigmaApiTest, TheTokenNeverFollowsARedirectToAnotherHost) {
    LocalHttpServer elsewhere;
    elsewhere.route("GET", QStringLiteral("/v1/me"), {200, R"({"email": "obcy@example.com"})"});
    reply(QStringLiteral("/v1/me"),
        {302, "", "",
            {{"Location", (elsewhere.url().toString() + QStringLiteral("/v1/me")).toUtf8()}}});
    const auto label = QCoro::waitFor(FigmaAPI::me(kToken));
    EXPECT_FALSE(label.value.has_value());
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(FigmaApiTest, RenderImagesOnlyFromHttpsOrThisMachinesStandIn) {
    const auto local = figma.server.url().toString();
    const struct {
        QString url;
        bool allowed;
    } cases[] = {
        {QStringLiteral("https://figma-alpha-api.s3.us-west-2.amazonaws.com/images/a"), true},
        {local + QStringLiteral("/img/a.png"), true},
        {QStringLiteral("http://localhost:1/img/a.png"), true},
        {QStringLiteral("http://example.com/a.png"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("qrc:/icons/image.svg"), false},
        {QStringLiteral("data:image/png;base64,iVBORw0KGgo="), false},
        {QStringLiteral("ftp://127.0.0.1/a.png"), false},
        {QStringLiteral("https:///a.png"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FigmaAPI::isAllowedRenderUrl(QUrl(c.url)), c.allowed) << c.url.toStdString();

    // With the API root set to the real HTTPS address, the same local HTTP image is refused.
    QSettings().setValue(FigmaAPI::apiRootKey, QStringLiteral("https://api.figma.com"));
    EXPECT_FALSE(FigmaAPI::isAllowedRenderUrl(QUrl(local + QStringLiteral("/img/a.png"))))
        << "plain http only while the API itself is a local stand-in";
}

// A render counts only with status 200 and PNG bytes: PNG bytes under a 404 and HTML under a 200
// are both refused. A data URL is refused before any request is made.
TEST_F(FigmaApiTest, RenderImageNeedsStatus200AndPngBytes) {
    const auto png = FigmaStandIn::png(Qt::blue);
    figma.server.route("GET", QStringLiteral("/ok.png"), {200, png, "image/png"});
    figma.server.route("GET", QStringLiteral("/missing.png"), {404, png, "image/png"});
    figma.server.route("GET", QStringLiteral("/page.png"), {200, "<html></html>", "text/html"});
    const auto fetch = [this](const char* path) {
        return QCoro::waitFor(
            FigmaAPI::renderImage(QUrl(figma.server.url().toString() + QString::fromUtf8(path))));
    };
    EXPECT_EQ(fetch("/ok.png"), png);
    EXPECT_FALSE(fetch("/missing.png").has_value());
    EXPECT_FALSE(fetch("/page.png").has_value());
    EXPECT_FALSE(QCoro::waitFor(FigmaAPI::renderImage(QUrl(QStringLiteral("data:image/png;base64,")
                                    + QString::fromLatin1(png.toBase64()))))
                     .has_value());
    // Render downloads go to image hosts, so no request may carry the Figma token.
    for (const auto& request : figma.server.requests())
        EXPECT_FALSE(request.hasHeader("X-Figma-Token")) << request.path.toStdString();
}

} // namespace
