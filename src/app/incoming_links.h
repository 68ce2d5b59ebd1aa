#pragma once

#include <QStringList>
#include <QUrl>

class AppState;

// "vessamoor:" links given on the command line or handed over by a later start.
namespace IncomingLinks {

QList<QUrl> find(const QStringList& arguments);

// Routes one link: the awaited sign-in callback to the account (the window then comes forward),
// every other link to the state's pages.
void open(const QUrl& link, AppState& state);

// The arguments of a start: each link is followed; a start without links (a launcher click)
// brings the window forward.
void handle(const QStringList& arguments, AppState& state);

} // namespace IncomingLinks
