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
        noBrowser, // xdg-open found no program that opens the address
        failed, // xdg-open or the browser ended with another error
    };
    Kind kind = Kind::failed;
};

// Opens the URL. When it cannot be opened, `failed` runs once on the GUI thread (at once when
// xdg-open is missing), and what xdg-open said goes to the log (standard error), not to the
// user: it speaks English only. While a browser that xdg-open waits for is running, nothing is
// called. The browser outlives `context`; once `context` is gone, `failed` is never called.
void open(const QUrl& url, QObject* context, std::function<void(const Failure&)> failed);

} // namespace WebBrowser
