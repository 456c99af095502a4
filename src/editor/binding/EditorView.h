#pragma once

#include "platform/RuntimeError.h"

#include <QList>
#include <QString>
#include <QWidget>

class QListWidget;
class QPlainTextEdit;

namespace kelmo {

class frm_MD_Metadata;
class isoVersioIdiomatica;

namespace binding {

// Error number of a control that the editor window does not have, or that is not of the kind its
// binding expects: a fault of the program, raised when the binding first looks the control up.
inline constexpr long MissingControl = 424;

// The control of the editor window with that objectName ("name(index)" for an element of an
// array). A name the window does not have raises MissingControl naming it.
QWidget &need(const frm_MD_Metadata &editor, const QString &name);

// A text box's text into the metaset-language version of a multilingual text, which stays as it is
// while the box shows it unchanged (platform::keepText: an edited long text goes in, not copied).
void takeMemo(const QPlainTextEdit &box, isoVersioIdiomatica &text);

// The same, as the kind the binding works with; a control of another kind raises MissingControl.
template<class W> W &need(const frm_MD_Metadata &editor, const QString &name)
{
    QWidget &found = need(editor, name);
    if (auto *typed = qobject_cast<W *>(&found))
        return *typed;
    throw platform::RuntimeError(MissingControl, QStringLiteral("binding::need"),
        QStringLiteral("The editor's control %1 is a %2, not a %3")
            .arg(name, QString::fromLatin1(found.metaObject()->className()),
                QString::fromLatin1(W::staticMetaObject.className())));
}

// The elements name(0) to name(count - 1) of a control array, in index order.
template<class W> QList<W *> needArray(const frm_MD_Metadata &editor, const QString &name, int count)
{
    QList<W *> elements;
    elements.reserve(count);
    for (int index = 0; index < count; ++index)
        elements.append(&need<W>(editor, QStringLiteral("%1(%2)").arg(name).arg(index)));
    return elements;
}

// The row of the list its commands act on: the current row while it is highlighted, else -1 (a row
// deselected by a Ctrl+click is chosen no more).
int highlightedRow(const QListWidget &list);

// A question about one row of a list: the question, then the row as the list shows it, on a line
// of its own.
inline QString questionAbout(const QString &question, const QString &row)
{
    return question + QLatin1Char('\n') + row;
}

} // namespace binding
} // namespace kelmo
