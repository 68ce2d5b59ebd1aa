#pragma once

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

// Strict reading and writing of stored records. nlohmann's own conversions are lenient
// (a boolean reads as a number, 1.5 truncates to 1); every record goes through these helpers
// so that a wrongly typed value makes the whole document unreadable instead.
namespace Json {

struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& what) {
    throw DecodeError(what);
}

template <class J> void read(const J& j, QString& out) {
    if (!j.is_string())
        fail("expected a string");
    out = QString::fromStdString(j.template get_ref<const std::string&>());
}

template <class J> void read(const J& j, bool& out) {
    if (!j.is_boolean())
        fail("expected a boolean");
    out = j.template get<bool>();
}

template <class J> void read(const J& j, double& out) {
    if (!j.is_number())
        fail("expected a number");
    out = j.template get<double>();
}

template <class J> void read(const J& j, int& out) {
    double value = 0;
    read(j, value);
    if (value != std::floor(value) || std::abs(value) > 2147483647.0)
        fail("expected an integer");
    out = static_cast<int>(value);
}

template <class J, class T> void read(const J& j, QList<T>& out) {
    if (!j.is_array())
        fail("expected an array");
    out.clear();
    out.reserve(static_cast<qsizetype>(j.size()));
    for (const auto& element : j) {
        T value{};
        read(element, value);
        out.append(std::move(value));
    }
}

template <class J, class T> void read(const J& j, QMap<QString, T>& out) {
    if (!j.is_object())
        fail("expected an object");
    out.clear();
    for (const auto& [key, element] : j.items()) {
        T value{};
        read(element, value);
        out.insert(QString::fromStdString(key), std::move(value));
    }
}

template <class J> const J& member(const J& object, const char* key) {
    if (!object.is_object())
        fail("expected an object");
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        fail(std::string("missing key ") + key);
    return *it;
}

// A key that must be present and non-null.
template <class T, class J> T required(const J& object, const char* key) {
    T value{};
    read(member(object, key), value);
    return value;
}

// A key that may be absent; null counts as absent.
template <class T, class J> std::optional<T> optional(const J& object, const char* key) {
    if (!object.is_object())
        fail("expected an object");
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    T value{};
    read(*it, value);
    return value;
}

// Whole numbers are written without a fraction ("0", not "0.0").
template <class J> void write(J& out, double value) {
    if (value == std::floor(value) && std::abs(value) < 9.0e15)
        out = static_cast<long long>(value);
    else
        out = value;
}

template <class J> void write(J& out, const QString& value) {
    out = value.toStdString();
}
template <class J> void write(J& out, bool value) {
    out = value;
}
template <class J> void write(J& out, int value) {
    out = value;
}

// Records add their own write(json&, const Record&) next to the record.
template <class J, class T> void write(J& out, const QList<T>& values) {
    out = J::array();
    for (const auto& value : values) {
        J element;
        write(element, value);
        out.push_back(std::move(element));
    }
}

template <class J, class T> void write(J& out, const QMap<QString, T>& values) {
    out = J::object();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        write(out[it.key().toStdString()], it.value());
}

template <class J, class T> void put(J& object, const char* key, const T& value) {
    write(object[key], value);
}

// Absent optionals are left out, never written as null.
template <class J, class T> void put(J& object, const char* key, const std::optional<T>& value) {
    if (value)
        write(object[key], *value);
}

// Parses all of `bytes` as one JSON document. The parser takes a NUL byte for the end of the
// input, so a document followed by a NUL and anything else is refused here instead.
template <class J> J parseWhole(const QByteArray& bytes) {
    if (bytes.contains('\0'))
        fail("NUL byte in the document");
    return J::parse(bytes.constBegin(), bytes.constEnd());
}

// A whole stored document, all or nothing: bad JSON, invalid UTF-8, trailing bytes or any
// missing or mistyped field gives nullopt.
template <class T, class J> std::optional<T> decode(const QByteArray& bytes) {
    try {
        const auto document = parseWhole<J>(bytes);
        T value{};
        read(document, value);
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace Json
