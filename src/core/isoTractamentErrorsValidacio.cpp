/*
 * Turns the keys of failed rules into interface texts and either shows them at once or queues them
 * as nodes in the globals object until getTreeNodes takes them. ValidationPlace objects stack the
 * enclosing elements, whose names go into each queued node. Inicialitzar must run before a node is
 * queued, since the globals pointer starts null.
 */
#include "isoTractamentErrorsValidacio.h"

#include "LanguageTexts.h"
#include "isoVariablesGlobals.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"

namespace kelmo {

void isoTreeNodeCollection::AfegirNode(
    const QString &camp_Index, const QString &text, bool isNote, const QString &place)
{
    isoTreeNode node;
    node.campIndex = camp_Index;
    node.textError = text;
    node.isNote = isNote;
    node.place = place;
    m_nodes.append(node);
}

void isoTreeNodeCollection::Remove(int Index)
{
    // Called only for its range check, which throws before the list changes.
    Item(Index);
    m_nodes.removeAt(Index - 1);
}

const isoTreeNode &isoTreeNodeCollection::Item(int Index) const
{
    if (Index < 1 || Index > m_nodes.size())
        throw platform::RuntimeError(
            9, QStringLiteral("Kelmo.isoTreeNodeCollection"), QStringLiteral("No tree node at position %1").arg(Index));
    return m_nodes[Index - 1];
}

void isoTractamentErrorsValidacio::generarErrorValidacio(
    const QString &clauINI, const QString &const_del_camp, bool isMsgBox)
{
    const QString text = textosIdioma().Item(clauINI);
    if (isMsgBox) {
        platform::dialogs().popup(text, 2, 4, false);
        return;
    }
    // Places run from outermost to innermost: entering "A", then "B", gives "A, B".
    m_globals->TreeNodes->AfegirNode(const_del_camp, text, false, m_places.join(QStringLiteral(", ")));
}

void isoTractamentErrorsValidacio::generarNotaValidacio(const QString &clauINI, const QString &const_del_camp)
{
    m_globals->TreeNodes->AfegirNode(
        const_del_camp, textosIdioma().Item(clauINI), true, m_places.join(QStringLiteral(", ")));
}

void isoTractamentErrorsValidacio::generarmsgbox_OLD(const QString &clauINI)
{
    platform::dialogs().popup(textosIdioma().Item(clauINI), 2, 4, false);
}

TreeNodesPtr isoTractamentErrorsValidacio::getTreeNodes()
{
    TreeNodesPtr taken = std::move(m_globals->TreeNodes);
    // The move left the pointer null, and the next reported rule needs a list.
    m_globals->TreeNodes = std::make_shared<isoTreeNodeCollection>();
    return taken;
}

ValidationPlace::ValidationPlace(const std::shared_ptr<isoTractamentErrorsValidacio> &errors, const QString &place)
    : m_errors(errors.get())
{
    if (m_errors)
        m_errors->enterPlace(place);
}

ValidationPlace::~ValidationPlace()
{
    // Removes the last place entered, so these objects must end in reverse order of creation.
    if (m_errors)
        m_errors->leavePlace();
}

} // namespace kelmo
