#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QWidget;
class Updater;

// Tells the user what a check for updates found; a newer version is offered with a button that
// opens its download page in the browser.
class UpdatePrompt : public QObject {
    Q_OBJECT
public:
    UpdatePrompt(Updater& updater, QWidget* window);

private:
    void show(const QString& text, const QUrl& page = {});

    QPointer<QWidget> m_window;
};
