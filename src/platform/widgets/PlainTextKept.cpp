#include "PlainTextKept.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace kelmo::platform {

namespace {

constexpr char kGiven[] = "kelmoGivenText";
constexpr char kEdited[] = "kelmoEditedSinceGiven";
constexpr char kWatched[] = "kelmoWatchedDocument";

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
    box.setPlainText(text);
    box.setProperty(kGiven, text);
    box.setProperty(kEdited, false);
    // The document's signal, not the box's: a change made while the box's signals are blocked
    // counts too.
    QTextDocument *document = box.document();
    if (box.property(kWatched).value<QObject *>() != document) {
        QObject::connect(document, &QTextDocument::contentsChanged, &box, [&box] { box.setProperty(kEdited, true); });
        box.setProperty(kWatched, QVariant::fromValue<QObject *>(document));
    }
}

QString textOf(const QPlainTextEdit &box)
{
    const QVariant given = box.property(kGiven);
    return given.isValid() ? plainTextKeeping(box, given.toString()) : box.toPlainText();
}

} // namespace kelmo::platform
