#include "EditorView.h"

#include "editor/frm_MD_Metadata.h"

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
    const QListWidgetItem *current = list.currentItem();
    return current && current->isSelected() ? list.currentRow() : -1;
}

} // namespace kelmo::binding
