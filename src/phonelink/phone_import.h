#pragma once

#include <optional>

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "phonelink/upload_request.h"

class AppState;

// Makes an item of a received upload: the recording through the ordinary import into the
// chosen topic and group, the photos as its screenshots, then the phone's date, note and title.
namespace PhoneImport {

struct Photo {
    QString path; // the received file
    double t = 0;
    int position = 0; // in the upload's attachment list, from 0
};

struct Imported {
    QString id;
    QString title; // the item's title as the import made it
};

QCoro::Task<std::optional<Imported>> run(
    AppState& state, QString recording, UploadRequest request, QList<Photo> photos);

} // namespace PhoneImport
