#pragma once

#include <QStringList>
#include <QUrl>

// "vessamoor:" links given on the command line or handed over by a later start.
namespace IncomingLinks {

QList<QUrl> find(const QStringList& arguments);

// Routes one link; false when nothing took it.
bool open(const QUrl& link);

} // namespace IncomingLinks
