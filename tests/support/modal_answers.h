#pragma once

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

// Answers the modal windows the application runs until they are answered (save panels, their
// questions), as a user would: each window that comes to the front gets the next step.
class ModalAnswers {
public:
    using Step = std::function<void(QWidget& modal)>;

    explicit ModalAnswers(QList<Step> steps)
        : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_front)
                return;
            m_front = modal;
            if (m_next < m_steps.size()) {
                m_steps[m_next++](*modal);
                // A step that failed has not answered its window: it is closed, so that the
                // test ends instead of waiting on it.
                if (::testing::Test::HasFatalFailure() && m_front && m_front->isVisible())
                    dismiss(*m_front);
                return;
            }
            // Never left open for good: the test fails instead of waiting.
            ADD_FAILURE() << "no step for " << modal->metaObject()->className();
            dismiss(*modal);
        });
        m_timer.start(20);
    }

    // The steps taken so far.
    qsizetype taken() const { return m_next; }

    // Types `name` into the save panel's name field and presses Save. The press comes from the
    // event loop, so a question it raises gets its own step.
    static Step typeName(const QString& name) {
        return [name](QWidget& modal) {
            auto* panel = qobject_cast<QFileDialog*>(&modal);
            if (!panel) {
                ADD_FAILURE() << "not a save panel: " << modal.metaObject()->className();
                dismiss(modal);
                return;
            }
            panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            QMetaObject::invokeMethod(panel, "accept", Qt::QueuedConnection);
        };
    }

    // Presses the question's button titled `button`; `asked` gets the question.
    static Step press(const QString& button, QString* asked = nullptr) {
        return [button, asked](QWidget& modal) {
            auto* question = qobject_cast<QMessageBox*>(&modal);
            if (!question) {
                ADD_FAILURE() << "not a question: " << modal.metaObject()->className();
                dismiss(modal);
                return;
            }
            if (asked)
                *asked = question->text();
            for (auto* shown : question->buttons()) {
                if (shown->text() == button) {
                    shown->click();
                    return;
                }
            }
            ADD_FAILURE() << "no button " << button.toStdString();
            dismiss(*question);
        };
    }

private:
    static void dismiss(QWidget& modal) {
        QMetaObject::invokeMethod(&modal, "reject", Qt::QueuedConnection);
    }

    QList<Step> m_steps;
    qsizetype m_next = 0;
    QPointer<QWidget> m_front;
    QTimer m_timer;
};
