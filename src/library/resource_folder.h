#pragma once

#include <optional>

#include <QString>

// The folder of the files installed with the application, such as "pipeline/process.sh", its
// prompts and helper scripts: the executable's folder unless set otherwise.
class ResourceFolder {
public:
    ResourceFolder();

    const QString& path() const { return m_path; }
    void setPath(const QString& folder) { m_path = folder; }
    // A file of the folder by its relative path; absent when it is not a file there.
    std::optional<QString> file(const QString& relativePath) const;

private:
    QString m_path;
};
