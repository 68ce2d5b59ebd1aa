/*
 * Decodes and encodes NoteResult through the Json helpers, driven by its field tuples.
 */
#include "library/note_result.h"

using nlohmann::json;

std::optional<NoteResult> NoteResult::decode(const QByteArray& bytes) {
    return Json::decode<NoteResult, json>(bytes);
}

QByteArray NoteResult::encode() const {
    return Json::encode<json>(*this, 2);
}
