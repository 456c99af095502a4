#include "PlainTextKept.h"

#include "DocumentChanges.h"

#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelmo::platform {

namespace {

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

QString shownForm(const QString &text);

// Fills a box with the rest of a long text, a step between events, so that the window answers
// while a text of megabytes goes in. What the box shows meanwhile is the text given, which textOf
// and plainTextKeeping give back whole. Whatever changes the box before it is full gets the rest of
// the text first: the user's keys, pastes and drops wait for it, and a change that reaches the
// document by another route (the box's own slots, the accessibility interface) has the rest put in
// after it, where it lies in the text given. Only a whole new text (the box given another text, or
// emptied) ends the filling where it stands; a format of the whole document does not.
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
        watchChanges(*m_document, *this, ChangeTurn::Fill,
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
        m_text = QString();
        if (m_document) {
            unwatchChanges(*m_document, *this);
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
        // A format, of the whole document or of a part, changes no character: the filling goes on.
        if (added == removed && m_document->characterCount() == m_characters && holdsWhatWentIn(position, added))
            return;
        // A new text given to the box (or the box emptied), which the document tells as all its
        // characters removed first, ends the filling.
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

    // Whether the document holds, from `position` on for `count` characters, what went in of the text
    // given: what a format leaves, where an edit of as many characters has typed something else.
    bool holdsWhatWentIn(int position, int count) const
    {
        const int end = std::min(position + count, m_document->characterCount() - 1);
        if (position < 0 || end <= position)
            return true;
        QTextCursor cursor(m_document);
        cursor.setPosition(position);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        const QString went = shownForm(m_text.left(m_at));
        return end <= went.size()
            && QStringView(went).sliced(position, end - position) == shownForm(cursor.selectedText());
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
    // Let go as the filling ends, not when the object is deleted: the box's owner and what the box
    // keeps then share the text alone, and an edit goes into it in place.
    QString m_text;
    qsizetype m_at;
    const bool m_undo;
    // The document's length after the last step: a change that removes as much replaces it whole.
    int m_characters;
    bool m_ended = false;
};

// The object of type T that the box holds as its child, if any.
template<typename T> T *childOf(const QPlainTextEdit &box)
{
    for (QObject *child : box.children()) {
        if (auto *found = dynamic_cast<T *>(child))
            return found;
    }
    return nullptr;
}

// The filling under way in the box, if any: it is the box's child until it ends.
Filling *fillingOf(const QPlainTextEdit &box)
{
    return childOf<Filling>(box);
}

// The marks a document keeps where a frame begins and ends: a text box shows them as line ends.
constexpr char16_t kBeginningOfFrame = 0xfdd0;
constexpr char16_t kEndOfFrame = 0xfdd1;

// Whether a box shows the character otherwise: every line end ("\r\n", "\r", the paragraph and
// line separators, the frame marks) as a line feed, a no-break space as a space.
constexpr bool shownOtherwise(char16_t c)
{
    return c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == kBeginningOfFrame
        || c == kEndOfFrame || c == QChar::Nbsp;
}

// The first character from `from` on that a box shows otherwise, or `end`. A long text has few of
// them, and a long text's read back would otherwise spend most of its time here: eight characters
// are tested at once (the separators and the frame marks each a pair told by its even member).
const char16_t *nextShownOtherwise(const char16_t *from, const char16_t *const end)
{
#if defined(__SSE2__)
    const __m128i returns = _mm_set1_epi16(short(u'\r'));
    const __m128i noBreakSpaces = _mm_set1_epi16(short(QChar::Nbsp));
    const __m128i evenMember = _mm_set1_epi16(short(0xfffe));
    const __m128i separators = _mm_set1_epi16(short(QChar::LineSeparator));
    const __m128i frameMarks = _mm_set1_epi16(short(kBeginningOfFrame));
    for (; end - from >= 8; from += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i pair = _mm_and_si128(c, evenMember);
        const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(c, returns), _mm_cmpeq_epi16(c, noBreakSpaces)),
            _mm_or_si128(_mm_cmpeq_epi16(pair, separators), _mm_cmpeq_epi16(pair, frameMarks)));
        if (const int bits = _mm_movemask_epi8(found))
            return from + std::countr_zero(unsigned(bits)) / 2;
    }
#endif
    return std::find_if(from, end, shownOtherwise);
}

// Walks what a text box shows of a text, a character at a time, while visit answers true: every
// line end ("\r\n", "\r", the paragraph and line separators, the frame marks) a line feed, a no-break
// space a space. This is all a document changes of a plain text, so a text need not be put into a
// second document to know how a box shows it.
template<typename Visit> bool walkShown(const QString &text, qsizetype from, Visit visit)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            c = u'\n';
        } else if (shownOtherwise(c)) {
            c = c == QChar::Nbsp ? u' ' : u'\n';
        }
        if (!visit(c))
            return false;
    }
    return true;
}

// Whether a box shows held as shown. A box shows a text no longer than it is, so a longer shown
// text is told apart without a walk.
bool showsAs(const QString &held, const QString &shown)
{
    if (shown.size() > held.size())
        return false;
    // Where the two agree from the start, held has no character a box shows otherwise (a box shows
    // none of them): the walk starts where they first differ.
    const qsizetype same
        = std::mismatch(held.cbegin(), held.cend(), shown.cbegin(), shown.cend()).first - held.cbegin();
    qsizetype at = same;
    return walkShown(held, same, [&](char16_t c) { return at < shown.size() && shown.at(at++) == c; })
        && at == shown.size();
}

// The text as a box shows it, as toPlainText gives it back: the text itself, shared and not
// copied, when the box shows every character of it as it is.
QString shownForm(const QString &text)
{
    const char16_t *from = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = from + text.size();
    const char16_t *run = nextShownOtherwise(from, end);
    if (run == end)
        return text;
    QString shown(text.size(), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(shown.data());
    // The runs shown as they are copied whole, each character between them as walkShown gives it.
    for (;;) {
        to = std::copy(from, run, to);
        if (run == end)
            break;
        const char16_t c = *run++;
        if (c == u'\r') {
            if (run != end && *run == u'\n')
                ++run;
            *to++ = u'\n';
        } else {
            *to++ = c == QChar::Nbsp ? u' ' : u'\n';
        }
        from = run;
        run = nextShownOtherwise(from, end);
    }
    shown.truncate(to - reinterpret_cast<const char16_t *>(shown.constData()));
    return shown;
}

// The text made as a box shows it (shownForm), in place where the text is its buffer's one owner:
// the characters a box shows otherwise are few beside a long text's, and the text only shortens.
void makeShown(QString &text)
{
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = begin + text.size();
    const char16_t *run = nextShownOtherwise(begin, end);
    if (run == end)
        return;
    if (!text.isDetached()) {
        text = shownForm(text);
        return;
    }
    char16_t *const data = reinterpret_cast<char16_t *>(text.data());
    char16_t *to = data + (run - begin);
    const char16_t *from = to;
    const char16_t *const last = data + text.size();
    // Each character shown otherwise goes as walkShown gives it, the runs between them moved down
    // whole.
    for (;;) {
        const char16_t c = *from++;
        if (c == u'\r') {
            if (from != last && *from == u'\n')
                ++from;
            *to++ = u'\n';
        } else {
            *to++ = c == QChar::Nbsp ? u' ' : u'\n';
        }
        const char16_t *const next = nextShownOtherwise(from, last);
        std::memmove(to, from, std::size_t(next - from) * sizeof(char16_t));
        to += next - from;
        if (next == last)
            break;
        from = next;
    }
    text.truncate(to - data);
}

// What showText gave a box, and what the box shows once edited, kept beside its document change by
// change: reading back a long text the user has edited then costs no walk through the document,
// which takes longer than the answer the editor owes. The document's signal is followed, not the
// box's, so that a change made while the box's signals are blocked counts too.
// What the box shows is kept as a text read once (the text given, or what the box showed when last
// read back) and the edits made since, which are put into a copy of it only when it is read back: a
// key costs no copy of the text, which its owner may share after a write-back.
class Kept : public QObject {
public:
    explicit Kept(QPlainTextEdit &box)
        : QObject(&box)
        , m_box(box)
    {
    }

    // The box is about to be given another text: what it shows is no longer followed.
    void forget()
    {
        m_edited = true;
        drop();
    }

    // The box has just been given text (its first part, when it fills in steps).
    void give(const QString &text)
    {
        QTextDocument *document = m_box.document();
        if (m_document != document) {
            if (m_document)
                unwatchChanges(*m_document, *this);
            m_document = document;
            watchChanges(*document, *this, ChangeTurn::Follow,
                [this](int position, int removed, int added) { changed(position, removed, added); });
        }
        m_given = text;
        m_edited = false;
        drop();
    }

    const QString &given() const { return m_given; }

    // Whether the box shows held as it was given it, its document unchanged since.
    bool showsGiven(const QString &held) const
    {
        return !m_edited && m_document == m_box.document() && m_given == held;
    }

    // Whether `value` holds the text shown() gave last, or the text the box was given, unchanged
    // since (a changed text would have been copied away from it): the edits followed since then go
    // into it, with nothing copied, or it stays as it is where the box shows it as given.
    bool handOver(QString &value)
    {
        if (!m_followed || m_document != m_box.document() || value.isEmpty() || value.constData() != m_read.constData()
            || value.size() != m_read.size())
            return false;
        if (m_readIsGiven && !handsOverGiven())
            return false;
        if (m_readIsGiven && m_edits.isEmpty())
            return true;
        // The text shared with `value` is the one text of the two: `value` lets it go while the edits
        // go in, and shares it again after.
        value = QString();
        putEditsIn();
        value = m_read;
        return true;
    }

    // What the box shows, as its toPlainText gives it; the box is full.
    QString shown()
    {
        if (m_document != m_box.document())
            return m_box.toPlainText();
        if (!m_followed) {
            m_read = m_edited ? m_box.toPlainText() : shownForm(m_given);
            m_readIsGiven = false;
            m_edits.clear();
            m_length = m_read.size();
            m_followed = true;
        }
        putEditsIn();
        return m_read;
    }

private:
    // A change made to the text read: `removed` characters at `position` replaced by `added`.
    struct Edit {
        qsizetype position;
        qsizetype removed;
        QString added;
    };

    // Edits kept before they are put into the text read, beyond which they go in at once.
    static constexpr qsizetype kMostEdits = 1024;

    // Whether the text given, which the text read still is, may become what the box shows: the
    // text given is let go, and its owner's text is the one the edits go into. The box shows it as
    // given while its edits add nothing and remove nothing. Otherwise a box of another length shows
    // another text, and so does a box of the same length whose text differs where it shows the
    // given one as it is, which it does unless the text given holds a character shown otherwise
    // (a line end other than a line feed, a no-break space): then the edits go into a copy of their
    // own, so that the text given stays to be given back where the box shows it again.
    bool handsOverGiven()
    {
        if (std::all_of(m_edits.cbegin(), m_edits.cend(),
                [](const Edit &edit) { return edit.removed == 0 && edit.added.isEmpty(); })) {
            m_edits.clear();
            return true;
        }
        const char16_t *const given = reinterpret_cast<const char16_t *>(m_given.constData());
        if (m_length == m_givenLength && nextShownOtherwise(given, given + m_given.size()) != given + m_given.size())
            return false;
        m_given = QString();
        return true;
    }

    void drop()
    {
        m_followed = false;
        m_read.clear();
        m_edits.clear();
    }

    void changed(int position, int removed, int added)
    {
        // The steps of a filling bring the document to the text given.
        if (m_box.property(kAppending).toBool())
            return;
        // Until now the document showed the text given, unless it was still filling: its length
        // before the change is the length of what it showed.
        if (!m_followed && !m_edited && !fillingOf(m_box)) {
            m_read = m_given;
            m_readIsGiven = true;
            m_length = m_document->characterCount() - 1 + removed - added;
            m_givenLength = m_length;
            m_followed = true;
        }
        m_edited = true;
        if (m_followed)
            follow(position, removed, added);
    }

    // The change made to the text kept as to the document. The document tells a change that reaches
    // its last paragraph end (a line ended in an empty last line) as one that removes and adds that
    // end again; a change it tells otherwise than it made is not followed: the text is read again
    // when asked.
    void follow(qsizetype position, qsizetype removed, qsizetype added)
    {
        if (position + removed == m_length + 1 && added > 0) {
            --removed;
            --added;
        }
        if (position < 0 || position + removed > m_length
            || m_document->characterCount() != m_length + 1 - removed + added) {
            drop();
            return;
        }
        if (removed == 0 && added == 0)
            return;
        QTextCursor cursor(m_document);
        cursor.setPosition(int(position));
        cursor.setPosition(int(position + added), QTextCursor::KeepAnchor);
        const QString text = shownForm(cursor.selectedText());
        m_length += added - removed;
        if (!m_edits.isEmpty()) {
            Edit &last = m_edits.last();
            const qsizetype lastEnd = last.position + last.added.size();
            // Typing goes on where the last edit ended; Backspace takes back what it typed.
            if (removed == 0 && position == lastEnd) {
                last.added += text;
                return;
            }
            if (added == 0 && position + removed == lastEnd && removed <= last.added.size()) {
                last.added.chop(removed);
                return;
            }
        }
        m_edits.append({position, removed, text});
        if (m_edits.size() > kMostEdits)
            putEditsIn();
    }

    void putEditsIn()
    {
        if (m_readIsGiven) {
            makeShown(m_read);
            m_readIsGiven = false;
        }
        for (const Edit &edit : std::as_const(m_edits))
            m_read.replace(edit.position, edit.removed, edit.added);
        m_edits.clear();
    }

    QPlainTextEdit &m_box;
    QPointer<QTextDocument> m_document;
    QString m_given;
    bool m_edited = true;
    // Whether what the box shows is followed: it is m_read (in the form the box shows it, unless
    // m_readIsGiven) with m_edits made to it in turn, m_length characters long.
    bool m_followed = false;
    QString m_read;
    bool m_readIsGiven = false;
    QList<Edit> m_edits;
    qsizetype m_length = 0;
    // The length of the text given as the box shows it, while the text read is that text.
    qsizetype m_givenLength = 0;
};

Kept *keptOf(const QPlainTextEdit &box)
{
    return childOf<Kept>(box);
}

} // namespace

QString plainTextKeeping(const QPlainTextEdit &box, const QString &held)
{
    // A long text is costly to read back from its document: a box unchanged since it was given the
    // text is not read, and an edited one is read from what is kept beside it.
    Kept *kept = keptOf(box);
    if (kept && kept->showsGiven(held))
        return held;
    if (Filling *filling = fillingOf(box))
        filling->finish();
    const QString shown = kept ? kept->shown() : box.toPlainText();
    return shown == held || showsAs(held, shown) ? held : shown;
}

void keepText(const QPlainTextEdit &box, QString &value)
{
    Kept *kept = keptOf(box);
    if (kept && kept->showsGiven(value))
        return;
    if (Filling *filling = fillingOf(box))
        filling->finish();
    if (kept && kept->handOver(value))
        return;
    value = plainTextKeeping(box, value);
}

void givePlainText(QPlainTextEdit &box, const QString &text)
{
    if (box.toPlainText() != text)
        box.setPlainText(text);
}

void showText(QPlainTextEdit &box, const QString &text)
{
    // A box given the text it holds already is left as it is, its cursor and its view too: a long
    // text is not filled in again.
    if (!fillingOf(box) && keptOf(box) && textOf(box) == text)
        return;
    if (Filling *filling = fillingOf(box))
        filling->end();
    Kept *kept = keptOf(box);
    if (!kept)
        kept = new Kept(box);
    kept->forget();
    const qsizetype first = stepEnd(text, 0);
    box.setPlainText(first < text.size() ? text.left(first) : text);
    kept->give(text);
    if (first < text.size())
        new Filling(box, text, first);
}

bool isFilling(const QPlainTextEdit &box)
{
    return fillingOf(box) != nullptr;
}

QString textOf(const QPlainTextEdit &box)
{
    const Kept *kept = keptOf(box);
    return kept ? plainTextKeeping(box, kept->given()) : box.toPlainText();
}

} // namespace kelmo::platform
