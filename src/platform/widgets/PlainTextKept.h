#pragma once

#include <QString>

class QPlainTextEdit;

namespace kelmo::platform {

// The text of the box as its owner takes it back: `held`, the text the box was given, whenever the
// box shows it unchanged. A text box gives its lines back ended by a line feed alone and a no-break
// space as a space, so that a text read from a file would otherwise change by being shown.
QString plainTextKeeping(const QPlainTextEdit &box, const QString &held);

// The same, into `value` in place: `value` stays as it is while the box shows it unchanged, and else
// becomes what the box shows. Where `value` holds the text this box handed back last, that text has
// one owner, into which the edits made since go in place: nothing of a long text is copied.
void keepText(const QPlainTextEdit &box, QString &value);

// A text box keeps the text it was given: showText gives the box a text and textOf takes it back,
// whole, line ends included, for as long as the box shows it unchanged (plainTextKeeping); once
// edited, what the box shows. A box unchanged since showText is not read back at all.
// A long text (of more than some 250 000 characters) goes in its first lines at once and the rest in
// steps between events, so that the window showing it answers at once; until it is all in, its
// document holds only what has gone in: read it through textOf. A change made meanwhile, by any
// route, gets the rest of the text first, so nothing given or typed is lost. Only giving the box a
// whole new text ends the filling where it stands; a format or any other change of the whole
// document leaves it filling. A box given the text it holds already is left as it is.
void showText(QPlainTextEdit &box, const QString &text);
QString textOf(const QPlainTextEdit &box);

// Gives a box that its owner reads whole (not through textOf) a text, unless it shows that text
// already: then its cursor, its selection and its view stay as they are.
void givePlainText(QPlainTextEdit &box, const QString &text);

// Whether a long text given by showText is still going into the box.
bool isFilling(const QPlainTextEdit &box);

} // namespace kelmo::platform
