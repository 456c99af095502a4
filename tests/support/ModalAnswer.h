#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace kelmo::test {

// Answers the modal window that a test opens, and keeps the test from hanging on it. While the
// object lives, it watches for a modal window: the first one that shows, other than one open
// already when the object was made, is handed to answer (if any), once. A modal window still open at the deadline is
// closed, and the test fails; without an answer the object is only that guard. Its timers end with it, so nothing it
// set up can act in a later test.
class ModalAnswer {
public:
    explicit ModalAnswer(
        std::function<void(QWidget *)> answer = {}, std::chrono::milliseconds deadline = std::chrono::seconds(10))
        : m_answer(std::move(answer))
        , m_before(QApplication::activeModalWidget())
    {
        if (m_answer) {
            m_watch.setInterval(5);
            QObject::connect(&m_watch, &QTimer::timeout, [this] { watch(); });
            m_watch.start();
        }
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, [this] { expire(); });
        m_deadline.start(deadline);
    }
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    // Whether a modal window showed and was handed to the answer.
    bool answered() const { return m_answered; }

private:
    void watch()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_before || !modal->isVisible())
            return;
        m_watch.stop();
        m_answered = true;
        // The answer may open a window of its own and wait for it: it runs last.
        const auto answer = std::move(m_answer);
        answer(modal);
    }

    void expire()
    {
        m_watch.stop();
        // A window closed here may have a parent that is modal too; each gets closed in turn.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a modal window (" << modal->metaObject()->className()
                          << ") was still open at the deadline; it was closed";
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            m_deadline.start(100);
        }
    }

    std::function<void(QWidget *)> m_answer;
    QWidget *m_before; // only compared, never used: it may be gone
    QTimer m_watch;
    QTimer m_deadline;
    bool m_answered = false;
};

} // namespace kelmo::test
