#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

// Strict reading and writing of stored records. nlohmann's own conversions are lenient
// (a boolean reads as a number, 1.5 truncates to 1); every record goes through these helpers
// so that a wrongly typed value makes the whole document unreadable instead.
//
// A record names its stored fields once, in order:
//
//     static constexpr auto fields = std::tuple{
//         Json::field("id", &Project::id), Json::field("repo", &Project::repo), …};
//
// and that one list drives both reading and writing, so a key cannot be spelled differently in
// the two directions. A std::optional member is an optional key: absent or null reads as
// nullopt, and nullopt is left out of the file, never written as null. Any other member is a
// required key: missing, null or mistyped makes the document unreadable. Keys are written in
// the listed order, which ordered_json keeps. A value stored in another form than its member's
// own (a date as a number) names a codec with static read and write:
// Json::field<ReferenceDate::Seconds>("deletedAt", &TrashEntry::deletedAt).
namespace Json {

struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& what) {
    throw DecodeError(what);
}

// One stored field of `Record`: its key, its member and, when the stored form is not the
// member's own, the codec that converts it.
template <class Record, class Value, class Codec = void> struct Field {
    const char* key;
    Value Record::*member;
};

template <class Codec = void, class Record, class Value>
constexpr Field<Record, Value, Codec> field(const char* key, Value Record::*member) {
    return {key, member};
}

// A type that lists its stored fields.
template <class T>
concept Record = requires {
    T::fields;
};

// Declared first, so that lists, maps and records of records find one another.
template <class J> void read(const J& j, QString& out);
template <class J> void read(const J& j, bool& out);
template <class J> void read(const J& j, double& out);
template <class J> void read(const J& j, int& out);
template <class J> void read(const J& j, qint64& out);
template <class J, class T> void read(const J& j, QList<T>& out);
template <class J, class T> void read(const J& j, QMap<QString, T>& out);
template <class J, Record T> void read(const J& j, T& out);
template <class J> void write(J& out, double value);
template <class J> void write(J& out, const QString& value);
template <class J> void write(J& out, bool value);
template <class J> void write(J& out, int value);
template <class J> void write(J& out, qint64 value);
template <class J, class T> void write(J& out, const QList<T>& values);
template <class J, class T> void write(J& out, const QMap<QString, T>& values);
template <class J, Record T> void write(J& out, const T& value);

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

// Only a JSON integer counts: a number written with a fraction or an exponent does not.
template <class J> void read(const J& j, qint64& out) {
    if (j.is_number_unsigned() && j.template get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
        out = static_cast<qint64>(j.template get<std::uint64_t>());
    else if (j.is_number_integer() && !j.is_number_unsigned())
        out = j.template get<std::int64_t>();
    else
        fail("expected an integer");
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

// A key that must be present and non-null.
template <class J> const J& member(const J& object, const char* key) {
    if (!object.is_object())
        fail("expected an object");
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        fail(std::string("missing key ") + key);
    return *it;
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
template <class J> void write(J& out, qint64 value) {
    out = value;
}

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

namespace detail {

template <class T> inline constexpr bool isOptional = false;
template <class T> inline constexpr bool isOptional<std::optional<T>> = true;

// Unqualified, so that the forms of value types declared beside them (an enumeration's
// words) are found as well.
template <class Codec, class J, class T> void readValue(const J& j, T& out) {
    if constexpr (std::is_void_v<Codec>)
        read(j, out);
    else
        Codec::read(j, out);
}

template <class Codec, class J, class T> void writeValue(J& out, const T& value) {
    if constexpr (std::is_void_v<Codec>)
        write(out, value);
    else
        Codec::write(out, value);
}

template <class J, class R, class V, class C>
void readField(const J& object, R& record, const Field<R, V, C>& field) {
    auto& value = record.*field.member;
    if constexpr (isOptional<V>) {
        const auto it = object.find(field.key);
        if (it == object.end() || it->is_null()) {
            value.reset();
            return;
        }
        typename V::value_type present{};
        readValue<C>(*it, present);
        value = std::move(present);
    } else {
        readValue<C>(member(object, field.key), value);
    }
}

template <class J, class R, class V, class C>
void writeField(J& object, const R& record, const Field<R, V, C>& field) {
    const auto& value = record.*field.member;
    if constexpr (isOptional<V>) {
        if (value)
            writeValue<C>(object[field.key], *value);
    } else {
        writeValue<C>(object[field.key], value);
    }
}

} // namespace detail

template <class J, Record T> void read(const J& j, T& out) {
    if (!j.is_object())
        fail("expected an object");
    std::apply([&](const auto&... each) { (detail::readField(j, out, each), ...); }, T::fields);
}

template <class J, Record T> void write(J& out, const T& value) {
    out = J::object();
    std::apply(
        [&](const auto&... each) { (detail::writeField(out, value, each), ...); }, T::fields);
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
        // json::parse_error, json::type_error (invalid UTF-8 in a string) and DecodeError all
        // mean the same thing to the caller: unreadable.
        return std::nullopt;
    }
}

// A whole document as text: compact by default, pretty-printed with `indent` spaces.
template <class J, class T> QByteArray encode(const T& value, int indent = -1) {
    J document;
    write(document, value);
    return QByteArray::fromStdString(document.dump(indent));
}

} // namespace Json
