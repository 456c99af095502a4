#pragma once

#include "app/AppDialogs.h"
#include "app/frm_Msgbox.h"
#include "platform/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace kelmo::test {

// The program's own boxes and questions in place of the scripted ones while it lives, each read and
// answered as a user does: the timed box by a click on it, a question by a click on the button of
// the answer given. `seen` runs as each shows, before it is answered.
class ProgramBoxes {
public:
    ProgramBoxes(
        platform::ScriptedDialogs *&scripted, QMessageBox::StandardButton answer, std::function<void()> seen = {})
        : m_scripted(scripted)
        , m_answer(answer)
        , m_seen(std::move(seen))
    {
        platform::setDialogs(std::make_unique<app::AppDialogs>());
        QObject::connect(&m_watch, &QTimer::timeout, [this] { watch(); });
        m_watch.start(5);
    }
    ProgramBoxes(const ProgramBoxes &) = delete;
    ProgramBoxes &operator=(const ProgramBoxes &) = delete;
    ~ProgramBoxes() { m_scripted = &platform::installScriptedDialogs(); }

    // The texts of the boxes shown, in order.
    const QStringList &shown() const { return m_shown; }
    // Waits for the box of that text; false when it did not show.
    bool waitFor(const QString &text) const
    {
        return QTest::qWaitFor([&] { return m_shown.contains(text); });
    }
    // The timed box is clicked only once `ready` holds: until then it shows, as for a user who reads it.
    void clickTimedBoxWhen(std::function<bool()> ready) { m_ready = std::move(ready); }
    // The question of that text is answered so, the others as the constructor says.
    void answer(const QString &question, QMessageBox::StandardButton answer) { m_answers.insert(question, answer); }

private:
    void watch()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // A box answered goes at once: the next one seen is another.
        if (auto *box = qobject_cast<frm_Msgbox *>(modal)) {
            if (m_timedBox != box) {
                m_timedBox = box;
                m_shown << box->findChild<QLabel *>(QStringLiteral("lbl_text"))->text();
                if (m_seen)
                    m_seen();
            }
            if (!m_ready || m_ready())
                QTest::mouseClick(box, Qt::LeftButton);
        } else if (auto *question = qobject_cast<QMessageBox *>(modal)) {
            m_shown << question->text();
            if (m_seen)
                m_seen();
            QAbstractButton *button = question->button(m_answers.value(question->text(), m_answer));
            QTest::mouseClick(button ? button : question->buttons().constFirst(), Qt::LeftButton);
        }
    }

    platform::ScriptedDialogs *&m_scripted;
    QMessageBox::StandardButton m_answer;
    std::function<void()> m_seen;
    std::function<bool()> m_ready;
    QPointer<QWidget> m_timedBox;
    QStringList m_shown;
    QMap<QString, QMessageBox::StandardButton> m_answers;
    QTimer m_watch;
};

} // namespace kelmo::test
