#include "PlainTextKept.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace kelmo::platform {

namespace {

constexpr char kGiven[] = "kelmoGivenText";
constexpr char kEdited[] = "kelmoEditedSinceGiven";
constexpr char kWatched[] = "kelmoWatchedDocument";
constexpr char kAppending[] = "kelmoAppendingGivenText";

// A document takes about 10 ms of processor time for this many characters of short lines: a box
// given a longer text takes it in steps of this length, between events.
constexpr qsizetype kStepLength = 256 * 1024;

// Where the step of text starting at `from` ends: after the first line feed at or past a step's
// length, so that a step adds whole lines; the end of the text when none follows.
qsizetype stepEnd(const QString &text, qsizetype from)
{
    if (text.size() - from <= kStepLength)
        return text.size();
    const qsizetype feed = text.indexOf(u'\n', from + kStepLength);
    return feed < 0 ? text.size() : feed + 1;
}

// Fills a box with the rest of a long text, a step between events, so that the window answers
// while a text of megabytes goes in. Until the box is full it takes no typing, pasting or dropping:
// what it shows is the text given, which textOf and plainTextKeeping give back whole. A change made
// to the document by anyone else (the box given another text) ends the filling where it stands.
class Filling : public QObject {
public:
    Filling(QPlainTextEdit &box, const QString &text, qsizetype from)
        : QObject(&box)
        , m_box(box)
        , m_document(box.document())
        , m_text(text)
        , m_at(from)
        , m_undo(box.document()->isUndoRedoEnabled())
    {
        m_document->setUndoRedoEnabled(false);
        connect(m_document, &QTextDocument::contentsChanged, this, [this] {
            if (!m_box.property(kAppending).toBool())
                end();
        });
        box.installEventFilter(this);
        box.viewport()->installEventFilter(this);
        QTimer::singleShot(0, this, &Filling::step);
    }

    // The rest of the text at once, for a reader that needs the whole document now.
    void finish()
    {
        append(m_text.size());
        end();
    }

    // The box as it stands: the filling ends here.
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        if (m_document) {
            disconnect(m_document, nullptr, this, nullptr);
            m_document->setUndoRedoEnabled(m_undo);
        }
        m_box.removeEventFilter(this);
        m_box.viewport()->removeEventFilter(this);
        setParent(nullptr);
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            // Tab still leaves a box where it moves the focus.
            const int key = static_cast<QKeyEvent *>(event)->key();
            return !(m_box.tabChangesFocus() && (key == Qt::Key_Tab || key == Qt::Key_Backtab));
        }
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The middle button pastes the selection.
            return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    void step()
    {
        if (m_ended)
            return;
        append(stepEnd(m_text, m_at));
        if (m_at < m_text.size())
            QTimer::singleShot(0, this, &Filling::step);
        else
            end();
    }

    // The text up to `until` at the document's end, neither an edit of the box nor a step to undo.
    void append(qsizetype until)
    {
        if (m_ended || !m_document || m_box.document() != m_document || until <= m_at)
            return;
        const QSignalBlocker quiet(&m_box);
        m_box.setProperty(kAppending, true);
        QTextCursor end(m_document);
        end.movePosition(QTextCursor::End);
        end.insertText(m_text.mid(m_at, until - m_at));
        m_box.setProperty(kAppending, false);
        m_at = until;
    }

    QPlainTextEdit &m_box;
    QPointer<QTextDocument> m_document;
    const QString m_text;
    qsizetype m_at;
    const bool m_undo;
    bool m_ended = false;
};

// The filling under way in the box, if any: it is the box's child until it ends.
Filling *fillingOf(const QPlainTextEdit &box)
{
    for (QObject *child : box.children()) {
        if (auto *filling = dynamic_cast<Filling *>(child))
            return filling;
    }
    return nullptr;
}

// Whether the box shows held as showText gave it, its document unchanged since.
bool unchangedSinceGiven(const QPlainTextEdit &box, const QString &held)
{
    return box.property(kEdited) == QVariant(false) && box.property(kWatched).value<QObject *>() == box.document()
        && box.property(kGiven).toString() == held;
}

// What a text box shows of a text, worked out without a document: every line end ("\r\n", "\r",
// the paragraph and line separators) a line feed, a no-break space a space.
bool showsAs(const QString &held, const QString &shown)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < held.size(); ++i, ++at) {
        char16_t c = held.at(i).unicode();
        if (c == u'\r') {
            if (i + 1 < held.size() && held.at(i + 1) == u'\n')
                ++i;
            c = u'\n';
        } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            c = u'\n';
        } else if (c == QChar::Nbsp) {
            c = u' ';
        }
        if (at >= shown.size() || shown.at(at) != c)
            return false;
    }
    return at == shown.size();
}

} // namespace

QString plainTextKeeping(const QPlainTextEdit &box, const QString &held)
{
    // A long text is costly to read back from its document: a box unchanged since it was given the
    // text is not read.
    if (unchangedSinceGiven(box, held))
        return held;
    if (Filling *filling = fillingOf(box))
        filling->finish();
    const QString shown = box.toPlainText();
    if (shown == held || showsAs(held, shown))
        return held;
    // The document's own reading, for what the quick one does not know (frame marks, say).
    QTextDocument asShown;
    asShown.setPlainText(held);
    return asShown.toPlainText() == shown ? held : shown;
}

void showText(QPlainTextEdit &box, const QString &text)
{
    if (Filling *filling = fillingOf(box))
        filling->end();
    const qsizetype first = stepEnd(text, 0);
    box.setPlainText(first < text.size() ? text.left(first) : text);
    box.setProperty(kGiven, text);
    box.setProperty(kEdited, false);
    // The document's signal, not the box's: a change made while the box's signals are blocked
    // counts too.
    QTextDocument *document = box.document();
    if (box.property(kWatched).value<QObject *>() != document) {
        QObject::connect(document, &QTextDocument::contentsChanged, &box, [&box] {
            if (!box.property(kAppending).toBool())
                box.setProperty(kEdited, true);
        });
        box.setProperty(kWatched, QVariant::fromValue<QObject *>(document));
    }
    if (first < text.size())
        new Filling(box, text, first);
}

bool isFilling(const QPlainTextEdit &box)
{
    return fillingOf(box) != nullptr;
}

QString textOf(const QPlainTextEdit &box)
{
    const QVariant given = box.property(kGiven);
    return given.isValid() ? plainTextKeeping(box, given.toString()) : box.toPlainText();
}

} // namespace kelmo::platform
