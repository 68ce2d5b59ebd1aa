#pragma once

#include <QDir>
#include <QStringList>

// The names in a file panel's name field. As in Qt's own panel, several names are each put in
// double quotes ("oferta.md" "plan.png"), and text without quotes is one name. A name may hold
// quotes of its own where that can be told: text that names an existing file as a whole is that
// one name, and a quoted name ends only at a quote followed by a space or the end. Text outside
// the quotes is a name of its own rather than dropped unseen. The names the panel itself wrote
// there for the files selected in its list are known whole, whatever quotes and spaces they hold.
namespace TypedNames {

// The names in `text`, without empty ones; `folder` is the one the panel shows. `selected` are
// the names of the files selected in the panel's list, as the panel writes them into the field:
// one as it is, several each quoted. Each of them found there whole comes first, in their order,
// then the names typed around them in theirs.
QStringList split(const QString& text, const QDir& folder, const QStringList& selected);

// The path a name stands for: an absolute one as typed, "~" for the home folder, else in `folder`.
QString pathOf(const QString& name, const QDir& folder);

} // namespace TypedNames
