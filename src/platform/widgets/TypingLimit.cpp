#include "TypingLimit.h"

#include "DocumentChanges.h"
#include "PlainTip.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QValidator>
#include <algorithm>
#include <limits>

namespace kelmo::platform {

namespace {

// Says at the box that an edit was refused, naming the most characters it takes.
void tellRefused(QWidget &box, LimitTip tip, int most)
{
    if (!tip || !box.isVisible())
        return;
    const QRect cursor = box.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at(cursor.isValid() ? cursor.left() : 0, box.height());
    QToolTip::showText(box.mapToGlobal(at), plainTip(tip(most)), &box);
}

// Judges each text a one-line box is about to show. Qt asks it after every change, whatever its
// route, and takes back a change it refuses when the user made it (emitting inputRejected). A text
// given by setText reaches it with the box's undo history cleared, signals blocked or not: its length
// is the measure of what the user may make of it. Every state the history holds was taken under the
// same measure, so undoing and redoing are never refused.
class TypingLimitValidator : public QValidator {
public:
    TypingLimitValidator(QLineEdit &box, int limit, LimitTip tip)
        : QValidator(&box)
        , m_box(box)
        , m_limit(limit)
        , m_given(box.text().size())
        , m_tip(tip)
    {
        setObjectName(QStringLiteral("kelmoTypingLimit"));
        connect(&box, &QLineEdit::inputRejected, this, [this] { tellRefused(m_box, m_tip, most()); });
    }

    int limit() const { return m_limit; }

    State validate(QString &input, int &) const override
    {
        if (!m_box.isUndoAvailable() && !m_box.isRedoAvailable())
            m_given = input.size();
        return input.size() <= most() ? Acceptable : Invalid;
    }

private:
    int most() const { return int(std::max<qsizetype>(m_limit, m_given)); }

    QLineEdit &m_box;
    int m_limit;
    // The length of the text last given; validate, which learns it, is const to Qt.
    mutable qsizetype m_given;
    LimitTip m_tip;
};

// The same rule for a text box, whose document tells a change after it is made: a change that leaves
// the text too long is taken back at once, before the box is painted, and out of the document's
// history: the edit refused is undone, and where the document had joined it to the edits typed just
// before, those are put back as a step of their own. So undo goes back from the text taken last, as
// if the refused edit had never been made, and redo has nothing of it to bring back. Parts that
// follow the document see the refused edit and its taking back in the document's order (watchChanges).
// A text given to the box goes in with the document's history off.
class PlainTextLimit : public QObject {
public:
    PlainTextLimit(QPlainTextEdit &box, int limit, LimitTip tip)
        : QObject(&box)
        , m_box(box)
        , m_document(box.document())
        , m_limit(limit)
        , m_tip(tip)
    {
        setObjectName(QStringLiteral("kelmoTypingLimit"));
        given();
        watchChanges(*m_document, *this, ChangeTurn::Limit,
            [this](int position, int removed, int added) { changed(position, removed, added); });
    }

    int limit() const { return m_limit; }

private:
    qsizetype length() const { return m_document->characterCount() - 1; }
    int most() const { return int(std::max<qsizetype>(m_limit, m_given)); }

    // The document's characters as a cursor reads them, each paragraph ended by a line feed: the plain
    // text hands a no-break space and a line separator out as other characters, which would never
    // compare equal to what a cursor reads.
    QString documentText() const { return m_document->toRawText().replace(QChar::ParagraphSeparator, u'\n'); }

    void given()
    {
        m_given = length();
        m_taken = documentText();
    }

    void changed(int position, int removed, int added)
    {
        if (m_restoring || !m_document || m_box.document() != m_document)
            return;
        if (!m_document->isUndoRedoEnabled()) {
            given();
            return;
        }
        if (length() <= most()) {
            // The change made to the text taken as to the document; read again where the two differ.
            if (position <= m_taken.size()) {
                QTextCursor cursor(m_document);
                cursor.setPosition(position);
                cursor.setPosition(int(std::min<qsizetype>(position + added, length())), QTextCursor::KeepAnchor);
                m_taken.replace(position, std::min<qsizetype>(removed, m_taken.size() - position),
                    cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n'));
            }
            if (m_taken.size() != length())
                m_taken = documentText();
            return;
        }
        refuse(position);
        tellRefused(m_box, m_tip, most());
    }

    // Back to the text taken last, the cursor where the refused edit was made, the refused edit out
    // of the history. The document tells none of it, being still at telling the refused edit: what
    // changed, from the refused text to the text taken, is told to the parts that follow the
    // document (tellChange).
    void refuse(int position)
    {
        m_restoring = true;
        const QString refused = documentText();
        if (m_document->isUndoAvailable())
            m_document->undo();
        const QString undone = documentText();
        if (undone != m_taken) {
            const Difference put = differenceOf(undone, m_taken);
            QTextCursor cursor(m_document);
            cursor.setPosition(int(put.head));
            cursor.setPosition(int(undone.size() - put.tail), QTextCursor::KeepAnchor);
            cursor.insertText(m_taken.mid(put.head, m_taken.size() - put.tail - put.head));
        }
        m_document->clearUndoRedoStacks(QTextDocument::RedoStack);
        QTextCursor at = m_box.textCursor();
        at.setPosition(std::clamp(position, 0, int(length())));
        m_box.setTextCursor(at);
        const Difference back = differenceOf(refused, m_taken);
        tellChange(*m_document, int(back.head), int(refused.size() - back.tail - back.head),
            int(m_taken.size() - back.tail - back.head));
        m_restoring = false;
    }

    // Where two texts differ: the characters the same at their heads and, of the rest, at their tails.
    struct Difference {
        qsizetype head = 0;
        qsizetype tail = 0;
    };
    static Difference differenceOf(const QString &from, const QString &to)
    {
        Difference d;
        while (d.head < from.size() && d.head < to.size() && from[d.head] == to[d.head])
            ++d.head;
        while (d.tail < from.size() - d.head && d.tail < to.size() - d.head
            && from[from.size() - 1 - d.tail] == to[to.size() - 1 - d.tail])
            ++d.tail;
        return d;
    }

    QPlainTextEdit &m_box;
    QPointer<QTextDocument> m_document;
    int m_limit;
    LimitTip m_tip;
    qsizetype m_given = 0;
    // The document's text (documentText) after the last change taken, at most the longest it may be.
    QString m_taken;
    bool m_restoring = false;
};

PlainTextLimit *plainTextLimitOf(const QPlainTextEdit &box)
{
    for (QObject *child : box.children()) {
        if (auto *found = dynamic_cast<PlainTextLimit *>(child))
            return found;
    }
    return nullptr;
}

} // namespace

void limitTyping(QLineEdit &box, int limit, LimitTip tip)
{
    // No maximum length of Qt's: it would cut what the box is given.
    box.setMaxLength(std::numeric_limits<int>::max());
    const QValidator *before = box.validator();
    box.setValidator(new TypingLimitValidator(box, limit, tip));
    if (dynamic_cast<const TypingLimitValidator *>(before))
        delete before;
}

void limitTyping(QPlainTextEdit &box, int limit, LimitTip tip)
{
    delete plainTextLimitOf(box);
    new PlainTextLimit(box, limit, tip);
}

int typingLimit(const QLineEdit &box)
{
    const auto *validator = dynamic_cast<const TypingLimitValidator *>(box.validator());
    return validator ? validator->limit() : 0;
}

int typingLimit(const QPlainTextEdit &box)
{
    const PlainTextLimit *limit = plainTextLimitOf(box);
    return limit ? limit->limit() : 0;
}

} // namespace kelmo::platform
