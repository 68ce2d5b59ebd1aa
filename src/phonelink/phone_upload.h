#pragma once

#include <QJsonObject>
#include <QPointer>

#include <QCoro/QCoroTask>

class AppState;
class PhoneConnection;

// Receives an upload's recording and photos into a private folder under the library as they
// stream in, imports them as a new item, answers the phone, and removes the folder.
namespace PhoneUpload {

struct Outcome {
    bool imported = false;
    bool whileRecording = false; // a recording was running when the upload arrived
};

QCoro::Task<Outcome> receiveAndImport(
    AppState& state, QPointer<PhoneConnection> connection, QJsonObject header);

// Where uploads are received; private to the user.
QString uploadsFolder();
// Removes what a run that ended during an upload left behind.
void removeLeftovers();

// Free space kept on the library's disk after an upload.
inline constexpr qint64 kSpaceMargin = 512ll * 1024 * 1024;

} // namespace PhoneUpload
