/*
 * Builds the JSON values the phone link sends: the topic tree from the configured projects, a
 * capped feed of session items, and the computer's display name and model. Each function reads the
 * AppState afresh and returns a new value; only the model is kept, in a function-local static
 * filled on the first call. Feed entries carry their tasks, built from the item's change requests
 * and marked done from the item's doneCRs.
 */
#include "phonelink/phone_payloads.h"

#include <QJsonObject>
#include <QStringDecoder>

#include "appstate/app_state.h"
#include "platform/computer_identity.h"

namespace {

// The feed stops once this many items have been appended; skipped items do not count toward it.
constexpr int kFeedLength = 40;
const QString kFallbackName = QStringLiteral("Mac");

QJsonArray stringArray(const QStringList& texts) {
    return QJsonArray::fromStringList(texts);
}

// A group without a parent gets a JSON null parentId, so the phone can tell top-level groups from
// nested ones.
QJsonObject groupObject(const AppState& state, const QString& projectId, const ItemGroup& group) {
    return {
        {QStringLiteral("id"), group.id},
        {QStringLiteral("name"), group.name},
        {QStringLiteral("parentId"), group.parentId ? QJsonValue(*group.parentId) : QJsonValue()},
        {QStringLiteral("path"), state.pathName(projectId, group.id)},
    };
}

// A missing "what" becomes an empty string, and done is true only when the item's doneCRs holds
// this request's id.
QJsonObject taskObject(const NoteResult::ChangeRequest& request, const SessionItem& item) {
    return {
        {QStringLiteral("id"), request.id},
        {QStringLiteral("title"), request.title},
        {QStringLiteral("what"), request.what.value_or(QString())},
        {QStringLiteral("done"), item.doneCRs.contains(request.id)},
    };
}

// The date is seconds since the epoch as a double: 1500 ms becomes 1.5. Inbox items get an empty
// topic, and busy is true while the item is transcribing or analyzing.
QJsonObject feedObject(const AppState& state, const SessionItem& item) {
    const auto& meta = item.meta;
    QJsonObject object{
        {QStringLiteral("id"), item.id},
        {QStringLiteral("title"), item.distinctTitle()},
        {QStringLiteral("date"), meta.startedAt.toMSecsSinceEpoch() / 1000.0},
        {QStringLiteral("topic"),
            meta.projectId == kInboxId ? QString() : state.pathName(meta.projectId, meta.groupId)},
        {QStringLiteral("kind"), meta.kind},
        {QStringLiteral("busy"),
            item.status == SessionStatus::transcribing || item.status == SessionStatus::analyzing},
    };
    // The tasks key is always present, as an empty array when the item has no result or no change
    // requests; summary, keyPoints and questions are left out entirely when absent.
    QJsonArray tasks;
    if (const auto& result = item.result) {
        if (result->summary)
            object.insert(QStringLiteral("summary"), *result->summary);
        if (result->keyPoints)
            object.insert(QStringLiteral("keyPoints"), stringArray(*result->keyPoints));
        if (result->openQuestions)
            object.insert(QStringLiteral("questions"), stringArray(*result->openQuestions));
        for (const auto& request :
            result->changeRequests.value_or(QList<NoteResult::ChangeRequest>{}))
            tasks.append(taskObject(request, item));
    }
    if (meta.duration)
        object.insert(QStringLiteral("duration"), *meta.duration);
    object.insert(QStringLiteral("tasks"), tasks);
    return object;
}

// Only the control category counts here; spaces and format characters are kept by the trimming
// below.
bool isControl(QChar ch) {
    return ch.category() == QChar::Other_Control;
}

} // namespace

namespace PhonePayloads {

// One entry per configured project in configuration order. A project without groups gets an empty
// groups array, and ai is true only when its AI mode is claude.
QJsonArray topics(const AppState& state) {
    QJsonArray topics;
    for (const auto& project : state.config.projects) {
        QJsonArray groups;
        for (const auto& group : project.groups.value_or(QList<ItemGroup>{}))
            groups.append(groupObject(state, project.id, group));
        topics.append(QJsonObject{
            {QStringLiteral("id"), project.id},
            {QStringLiteral("name"), project.name},
            {QStringLiteral("ai"), state.aiMode(project.id) == AIMode::claude},
            {QStringLiteral("groups"), groups},
        });
    }
    return topics;
}

// Items are taken in the order state.sessions holds them. The length check comes before the skip
// test, so the result never exceeds kFeedLength.
QJsonArray feed(const AppState& state) {
    QJsonArray items;
    for (const auto& item : state.sessions) {
        if (items.size() == kFeedLength)
            break;
        // Items still recording and items whose id starts with "figma-" are left out.
        if (item.status == SessionStatus::recording || item.id.startsWith(u"figma-"))
            continue;
        items.append(feedObject(state, item));
    }
    return items;
}

QString computerName() {
    const auto name = ComputerIdentity::displayName();
    return name.isEmpty() ? kFallbackName : name;
}

// The product name is read and parsed once per process; later calls return the stored string.
QString computerModel() {
    static const QString model = modelFromProductName(ComputerIdentity::productName());
    return model;
}

// Example: the bytes "Desk Model (Rev B)" followed by a NUL lose the trailing control character,
// then everything from "(" on, and the trim leaves "Desk Model".
QString modelFromProductName(const QByteArray& productName) {
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    QString text = decode(productName);
    // Bytes that are not valid UTF-8 give the fallback name, never text with replacement
    // characters.
    if (decode.hasError())
        return kFallbackName;
    // Only leading and trailing control characters are stripped; ones inside the text stay.
    while (!text.isEmpty() && isControl(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && isControl(text.back()))
        text.chop(1);
    // Whitespace is trimmed only when a bracket is cut. A name starting with "(" ends up empty and
    // falls back to "Mac".
    if (const auto bracket = text.indexOf(u'('); bracket >= 0)
        text = text.left(bracket).trimmed();
    return text.isEmpty() ? kFallbackName : text;
}

} // namespace PhonePayloads
