#include "EditorView.h"

#include "core/isoVariablesGlobals.h"
#include "core/isoVersioIdiomatica.h"
#include "editor/frm_MD_Metadata.h"
#include "platform/widgets/ChosenRow.h"
#include "platform/widgets/PlainTextKept.h"

#include <QListWidget>

namespace kelmo::binding {

QWidget &need(const frm_MD_Metadata &editor, const QString &name)
{
    if (QWidget *found = editor.control(name))
        return *found;
    throw platform::RuntimeError(MissingControl, QStringLiteral("binding::need"),
        QStringLiteral("The editor window has no control named %1").arg(name));
}

int highlightedRow(const QListWidget &list)
{
    return platform::chosenRow(list);
}

void takeMemo(const QPlainTextEdit &box, isoVersioIdiomatica &text)
{
    // getTXT raises the fault of a text without a metaset language; the version is written in place,
    // no copy of it held meanwhile.
    static_cast<void>(text.getTXT());
    platform::keepText(box, text.campIdiomatic.Item(text.globals->idiomaDelMetaset->definition)->str);
}

} // namespace kelmo::binding
