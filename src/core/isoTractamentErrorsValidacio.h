#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace kelmo {

class isoVariablesGlobals;

// A node of the editor's navigation tree, and a failed validation rule: the field it concerns and
// the error text in the interface language.
struct isoTreeNode {
    bool isTab = false;
    quint8 tabIndex = 0;
    bool isRadio = false;
    bool isField = false;
    QString campIndex;
    QString textError;
    // Where in the record the rule failed, in the interface language ("Process step 2"), or empty
    // for the record itself: the field alone does not tell one process step or contact from another.
    QString place;
    // A note tells the user something without refusing the record.
    bool isNote = false;
};

// An ordered, 1-based list of tree nodes.
class isoTreeNodeCollection {
public:
    void AfegirNode(const QString &camp_Index, const QString &text, bool isNote = false, const QString &place = {});
    void Remove(int Index);
    int Count() const { return int(m_nodes.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    const isoTreeNode &Item(int Index) const;
    void RemoveAll() { m_nodes.clear(); }

private:
    QList<isoTreeNode> m_nodes;
};

using TreeNodesPtr = std::shared_ptr<isoTreeNodeCollection>;

// Collects the failed rules of a validation: each becomes a node of its globals object's tree
// nodes, or is shown at once in the message pop-up.
class isoTractamentErrorsValidacio {
public:
    void Inicialitzar(isoVariablesGlobals *var_globals) { m_globals = var_globals; }
    // Throws RuntimeError 5 when clauINI is not an interface text; nothing is added then.
    void generarErrorValidacio(const QString &clauINI, const QString &const_del_camp, bool isMsgBox = false);
    // A rule that does not fail the validation: listed with the errors, marked as a note.
    void generarNotaValidacio(const QString &clauINI, const QString &const_del_camp);
    void generarmsgbox_OLD(const QString &clauINI);
    // Hands over the nodes collected in its globals object and starts a new list.
    TreeNodesPtr getTreeNodes();

    // The element being validated, inside those entered before it; see ValidationPlace.
    void enterPlace(const QString &place) { m_places.append(place); }
    void leavePlace() { m_places.removeLast(); }

private:
    isoVariablesGlobals *m_globals = nullptr;
    QStringList m_places;
};

// While it exists, every rule that fails is told to have failed in this element of the record (a
// process step, a distributor, the metadata contact), inside the elements entered before it.
class ValidationPlace {
public:
    // No place is entered without a collector.
    ValidationPlace(const std::shared_ptr<isoTractamentErrorsValidacio> &errors, const QString &place);
    ~ValidationPlace();
    ValidationPlace(const ValidationPlace &) = delete;
    ValidationPlace &operator=(const ValidationPlace &) = delete;

private:
    isoTractamentErrorsValidacio *m_errors;
};

} // namespace kelmo
