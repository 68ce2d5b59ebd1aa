#pragma once

#include <expected>

#include <QString>

// Why a step of the Gmail integration failed; description() is the text every view shows.
struct GmailError {
    enum class Kind {
        auth, // sign-in or token exchange failed; message: Google's text or a fixed word
        http, // the Gmail API answered with another status than 200
        notConfigured, // no client id or client secret stored
        notConnected, // no refresh token stored
        transport, // no reply: no network, timeout, refused connection; message: the system's
    };
    Kind kind = Kind::auth;
    int status = 0; // http: the status code
    QString message;

    static GmailError auth(const QString& message) { return {Kind::auth, 0, message}; }
    static GmailError http(int status, const QString& message) {
        return {Kind::http, status, message};
    }
    static GmailError notConfigured() { return {Kind::notConfigured, 0, {}}; }
    static GmailError notConnected() { return {Kind::notConnected, 0, {}}; }
    static GmailError transport(const QString& what) { return {Kind::transport, 0, what}; }

    QString description() const;
    bool operator==(const GmailError&) const = default;
};

// A task result holds the expected inside a struct: GCC 12 cannot build a
// QCoro::Task<std::expected<…>>.
template <class T> struct GmailResult { std::expected<T, GmailError> value; };
