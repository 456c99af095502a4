#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QMovie;

namespace kelmo {

// A small modeless window without a title bar that tells the user a long operation runs: the
// turning globe of "resource/wait.mvf" when that file is intact, else a still globe, beside the
// interface text "frmWait.lblWaitMsg". The caller shows it, lets events run, does its work and
// closes it; it never closes by itself. The wait for a source's reader has a button that cancels it.
class frmWait : public QDialog {
    Q_OBJECT

public:
    // The size in bytes of the animation the program ships: a file of any other size is not it.
    static constexpr qint64 kAnimationSize = 36114;

    explicit frmWait(QWidget *owner = nullptr);
    // With a message of its own in place of the interface text.
    frmWait(QWidget *owner, const QString &message);
    // The window every wait for a source's reader shows, a window of the window that asked for the
    // reading and raised over it, saying that another database is being read; its button, Esc and
    // its close box cancel the reading (platform::setSourceWaitMaker). It stays above that window as
    // a dialog of it does: whenever that window, or a window beneath it, is activated or clicked,
    // the wait is raised and made active again. Shown from now on, or no longer.
    static void showForSourceReadings(bool shown);
    // The window of a wait for another connection's lock (setLockWaitMaker), a window of `owner`'s
    // window that stays above it, saying that another program is using the database; its button,
    // Esc and its close box end the wait (platform::cancelBusyWait()).
    static std::unique_ptr<frmWait> forLockWait(QWidget *owner);

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    // Whether `window` is the window the wait belongs to, or one that window stands above.
    bool standsAbove(const QWidget *window) const;
    void keepInSight();
    // A wait whose button, Esc and close box call `cancel`, raised over the window of `asker`.
    static frmWait *cancellable(QObject *asker, const QString &message, std::function<void()> cancel);

    QLabel *picBola;
    QLabel *Animation1;
    QLabel *lblWaitMsg;
    QPushButton *cmdCancel = nullptr;
    std::function<void()> m_cancel;
    QMovie *m_movie = nullptr;
    bool m_keepingInSight = false;
};

} // namespace kelmo
