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
// while a text of megabytes goes in. What the box shows meanwhile is the text given, which textOf
// and plainTextKeeping give back whole. Whatever changes the box before it is full gets the rest of
// the text first: the user's keys, pastes and drops wait for it, and a change that reaches the
// document by another route (the box's own slots, the accessibility interface) has the rest put in
// after it, where it lies in the text given. Only a change of the whole document (the box given
// another text, or emptied) ends the filling where it stands.
class Filling : public QObject {
public:
    Filling(QPlainTextEdit &box, const QString &text, qsizetype from)
        : QObject(&box)
        , m_box(box)
        , m_document(box.document())
        , m_text(text)
        , m_at(from)
        , m_undo(box.document()->isUndoRedoEnabled())
        , m_characters(box.document()->characterCount())
    {
        m_document->setUndoRedoEnabled(false);
        connect(m_document, &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { changedByAnother(position, removed, added); });
        box.installEventFilter(this);
        box.viewport()->installEventFilter(this);
        QTimer::singleShot(0, this, &Filling::step);
    }

    // The rest of the text at once, for a reader or a change that needs the whole document now.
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
            // Tab that moves the focus leaves the box as it is.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (!(m_box.tabChangesFocus() && (key == Qt::Key_Tab || key == Qt::Key_Backtab)))
                finish();
            break;
        }
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            finish();
            break;
        case QEvent::MouseButtonPress:
            // The middle button pastes the selection.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton)
                finish();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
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

    // A change of the document that is not a step: it keeps its place, since the text before it is
    // the text given, and the rest goes in after it; but a text added where the part in ends, as a
    // cursor there adds it, goes after the rest, where that cursor would have moved with the steps.
    void changedByAnother(int position, int removed, int added)
    {
        if (m_box.property(kAppending).toBool())
            return;
        if (position == 0 && removed >= m_characters) {
            end();
            return;
        }
        // A document tells some changes in several parts after the whole change is made (emptying
        // it tells of its new empty line before the text removed): the rest waits for the last part.
        if (m_document->characterCount() != m_characters - removed + added) {
            QTimer::singleShot(0, this, &Filling::finish);
            return;
        }
        append(m_text.size(), removed == 0 && position == m_characters - 1 ? position : -1);
        end();
    }

    // The text up to `until` at the document's end, or at `at` when one is given, neither an edit of
    // the box nor a step to undo.
    void append(qsizetype until, int at = -1)
    {
        if (m_ended || !m_document || m_box.document() != m_document || until <= m_at)
            return;
        const QSignalBlocker quiet(&m_box);
        m_box.setProperty(kAppending, true);
        QTextCursor cursor(m_document);
        if (at < 0)
            cursor.movePosition(QTextCursor::End);
        else
            cursor.setPosition(at);
        cursor.insertText(m_text.mid(m_at, until - m_at));
        m_box.setProperty(kAppending, false);
        m_at = until;
        m_characters = m_document->characterCount();
    }

    QPlainTextEdit &m_box;
    QPointer<QTextDocument> m_document;
    const QString m_text;
    qsizetype m_at;
    const bool m_undo;
    // The document's length after the last step: a change that removes as much replaces it whole.
    int m_characters;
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

// The marks a document keeps where a frame begins and ends: a text box shows them as line ends.
constexpr char16_t kBeginningOfFrame = 0xfdd0;
constexpr char16_t kEndOfFrame = 0xfdd1;

// What a text box shows of a text, worked out without a document: every line end ("\r\n", "\r",
// the paragraph and line separators, the frame marks) a line feed, a no-break space a space. This
// is all a document changes of a plain text, so the text need not be put into a second document.
bool showsAs(const QString &held, const QString &shown)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < held.size(); ++i, ++at) {
        char16_t c = held.at(i).unicode();
        if (c == u'\r') {
            if (i + 1 < held.size() && held.at(i + 1) == u'\n')
                ++i;
            c = u'\n';
        } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == kBeginningOfFrame
            || c == kEndOfFrame) {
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
    return shown == held || showsAs(held, shown) ? held : shown;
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
