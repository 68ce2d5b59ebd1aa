#pragma once

#include <functional>

#include <QString>

class QObject;
class QUrl;

// The user's web browser, reached through xdg-open, which picks it the way the desktop says.
namespace WebBrowser {

struct Failure {
    enum class Kind {
        noOpener, // xdg-open is not installed or cannot start
        failed, // xdg-open ended with an error: no browser, no handler
    };
    Kind kind = Kind::failed;
    // What xdg-open said last (its last line on standard error, the address shortened to "…");
    // may be empty.
    QString detail;
};

// Opens the URL. When it cannot be opened, `failed` runs once on the GUI thread (at once when
// xdg-open is missing). While a browser that xdg-open waits for is running, nothing is called;
// the watch ends with `context`.
void open(const QUrl& url, QObject* context, std::function<void(const Failure&)> failed);

} // namespace WebBrowser
