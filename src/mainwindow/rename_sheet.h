#pragma once

#include <functional>

#include <QDialog>

class QLineEdit;

// Which topic or group a rename sheet names. A topic and a group with the same id are
// different targets ("p" or "g" before the id).
struct RenameTarget {
    enum class Kind { project, group };

    Kind kind = Kind::project;
    QString id;

    static RenameTarget project(const QString& projectId) { return {Kind::project, projectId}; }
    static RenameTarget group(const QString& groupId) { return {Kind::group, groupId}; }

    QString identity() const {
        return (kind == Kind::project ? QStringLiteral("p") : QStringLiteral("g")) + id;
    }
    bool operator==(const RenameTarget&) const = default;
};

// A small window-modal sheet that asks for one name. It hands the text back as typed (the
// operations that rename trim it and refuse an empty name) and calls exactly one of `save`
// and `cancel` before it closes.
class RenameSheet : public QDialog {
    Q_OBJECT
public:
    RenameSheet(const QString& title, const QString& initial,
        std::function<void(const QString&)> save, std::function<void()> cancel,
        QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }

    void accept() override;
    void reject() override;

private:
    QLineEdit* m_field;
    std::function<void(const QString&)> m_save;
    std::function<void()> m_cancel;
    bool m_answered = false;
};
