/*
 * Parses the JSON header of an upload into an UploadRequest, cleaning file names through
 * UploadNames and rejecting bad or oversized sizes; announcedBytes reads the same fields leniently
 * to learn how much to discard after a refusal.
 */
#include "phonelink/upload_request.h"

#include <cmath>

#include <QJsonArray>

#include "appstate/nav.h"
#include "phonelink/upload_names.h"

namespace {

// A size as the phone sent it: absent or not a number counts as 0; a number must be whole
// and in range.
std::optional<qint64> sizeOf(const QJsonValue& value) {
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // E.g. 1.5, -1 or 9 GiB are refused; 8 GiB itself passes, and as a power of two it converts
    // exactly.
    if (!std::isfinite(number) || number < 0 || number > double(UploadRequest::kLargest)
        || std::floor(number) != number)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<QString> stringOf(const QJsonValue& value) {
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

std::optional<UploadRequest> UploadRequest::from(const QJsonObject& request) {
    UploadRequest upload;
    const auto size = sizeOf(request.value(QStringLiteral("size")));
    if (!size)
        return std::nullopt;
    upload.size = *size;
    // A missing name reads as empty and so becomes the default recording name.
    upload.fileName = UploadNames::recording(request.value(QStringLiteral("name")).toString());
    const auto attachments = request.value(QStringLiteral("attachments")).toArray();
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        const auto object = attachments[i].toObject();
        const auto attachmentSize = sizeOf(object.value(QStringLiteral("size")));
        if (!attachmentSize)
            return std::nullopt;
        // A non-finite or non-numeric t falls back to 0.
        const auto t = object.value(QStringLiteral("t"));
        upload.attachments.append({
            UploadNames::photo(object.value(QStringLiteral("name")).toString(), int(i)),
            *attachmentSize,
            t.isDouble() && std::isfinite(t.toDouble()) ? t.toDouble() : 0.0,
        });
    }
    upload.projectId = stringOf(request.value(QStringLiteral("projectId"))).value_or(kInboxId);
    upload.groupId = stringOf(request.value(QStringLiteral("groupId")));
    if (const auto date = request.value(QStringLiteral("date"));
        date.isDouble() && std::isfinite(date.toDouble()))
        upload.date = date.toDouble();
    upload.note = stringOf(request.value(QStringLiteral("note")));
    upload.title = stringOf(request.value(QStringLiteral("title")));
    // Each part passed alone, so the sum is checked too: a 5 GiB recording with a 4 GiB photo is
    // refused.
    if (upload.totalBytes() > kLargest)
        return std::nullopt;
    return upload;
}

// Never rejects: negative, non-finite or non-numeric sizes count as 0 and each is capped, so a
// refused request can still be drained.
qint64 UploadRequest::announcedBytes(const QJsonObject& request) {
    const auto clamp = [](const QJsonValue& value) {
        const double number = value.toDouble();
        return std::isfinite(number) && number > 0 ? std::min(number, double(kLargest)) : 0.0;
    };
    double total = clamp(request.value(QStringLiteral("size")));
    for (const auto& attachment : request.value(QStringLiteral("attachments")).toArray())
        total += clamp(attachment.toObject().value(QStringLiteral("size")));
    // E.g. two 6 GiB attachments sum to 12 GiB and come back as 8 GiB.
    return static_cast<qint64>(std::min(total, double(kLargest)));
}

qint64 UploadRequest::totalBytes() const {
    qint64 total = size;
    for (const auto& attachment : attachments)
        total += attachment.size;
    return total;
}
