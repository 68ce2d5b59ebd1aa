#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "library/file_io.h"
#include "library/json_fields.h"

// Who spoke each transcript cue of a two-track recording: "me" (the microphone, mic.m4a) or
// "them" (the computer's output, system.m4a), with display names per label. Stored compact as
// speakers.json in the item folder. Everything here touches one item folder only and may run
// on any thread; compute decodes both tracks completely, so callers keep it off the GUI thread.
struct Speakers {
    QStringList segments; // one label per cue, in cue order
    QMap<QString, QString> names; // display name per label; empty after a fresh computation

    static constexpr auto fields = std::tuple{
        Json::field("segments", &Speakers::segments),
        Json::field("names", &Speakers::names),
    };
    bool operator==(const Speakers&) const = default;

    // Both keys are required: anything else reads as no file at all.
    static std::optional<Speakers> decode(const QByteArray& bytes);
    QByteArray encode() const;

    // speakers.json of the item folder; absent when missing or undecodable.
    static std::optional<Speakers> load(const QString& dir);
    // Writes speakers.json atomically; a failure keeps the previous file.
    FileIO::WriteResult save(const QString& dir) const;

    // Sets the label's display name to `name` trimmed of spaces (line breaks stay); an empty name
    // is stored as it is and shows the label's default again.
    void rename(const QString& label, const QString& name);

    // names[label] when set and not empty; else "Ty" for "me" and "Rozmówca" for any other
    // label, in the interface language.
    QString name(const QString& label) const;

    // Both mic.m4a and system.m4a are in the folder.
    static bool available(const QString& dir);

    // One label per cue from the two tracks' loudness; `starts` holds each cue's start in
    // seconds (absent when unknown). Absent when a track is missing, there are no cues or the
    // system track cannot be read; an unreadable microphone track counts as silent.
    static std::optional<Speakers> compute(
        const QString& dir, const QList<std::optional<double>>& starts);

    // The labels from the energy envelopes (one RMS value per 0.1 s) of the system and the
    // microphone track: a cue spans from its start to the next known start (the end of the
    // system track for the last) and is "them" when more than 30 % of its system windows are
    // above the noise threshold and the system is louder than half the microphone there.
    static QStringList attribute(const std::vector<float>& system, const std::vector<float>& mic,
        const QList<std::optional<double>>& starts);

    // Writes transcript.speakers.txt, "[time] name: text" per cue, for the AI: the stored
    // speakers when they match the transcript's cue count, else computed afresh (keeping the
    // stored names) and saved. Names are written in Polish whatever the interface language.
    // Writes nothing without a transcript or without speakers.
    static void writeForAI(const QString& dir);

    // A cue's time text ("1:05", "1:02:03") as seconds; absent when it holds no number.
    static std::optional<double> seconds(const QString& time);
};
