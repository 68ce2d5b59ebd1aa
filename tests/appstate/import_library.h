#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

#include "appstate/app_state.h"

// A library for the import tests: project "alfa" ("Alfa") with the group "g-1" ("Jeden"),
// AI off, a stand-in processing script that marks every item done, and the shipped e-mail
// script. Material to import is written under "in/" of the temporary home.
class ImportLibrary : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under "in/" and returns its path.
    static QString material(const QString& name, const QByteArray& contents = "x");
    // A small picture under "in/" in the format of its extension.
    static QString picture(const QString& name, Qt::GlobalColor color = Qt::red);

    bool import(const QStringList& paths, const QString& projectId = QStringLiteral("alfa"),
        const std::optional<QString>& groupId = QStringLiteral("g-1"));
    // The items made so far, oldest folder first, as stored.
    QList<SessionMeta> madeItems() const;
    QStringList itemFolders() const;
    // The names of the files under "in/" that the items made so far hold, sorted: as a file, as a
    // screenshot or, found by its bytes, as a recording.
    QStringList importedMaterial() const;
    // Waits until no processing child runs.
    void settle();

    std::unique_ptr<AppState> state;
    std::unique_ptr<QSignalSpy> errors;
};
