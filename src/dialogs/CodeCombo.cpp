/*
 * Carries code-list values between the model and the drop-down and check-box lists of a dialog.
 * Each row keeps its element's id as item data, and reading a row back looks that id up in the
 * list again, so the list passed for reading should be the one that filled the rows. The id -1
 * stands for an unset value on the way in and on the way out.
 */
#include "CodeCombo.h"

#include "core/LanguageTexts.h"
#include "core/TickedOrder.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QListWidget>

namespace kelmo::dialogs {

const isoCodeListElement &namingLanguage(const isoVariablesGlobals &globals)
{
    // Built once and kept for the whole run, so the returned reference stays valid after the call.
    static const isoCodeListElement catalan = [] {
        isoCodeListElement e;
        e.definition = QStringLiteral("ca");
        return e;
    }();
    return globals.idiomaDelMetaset ? *globals.idiomaDelMetaset : catalan;
}

void fillCodeCombo(QComboBox *combo, const isoCodeList &list, const CodeElementPtr &selected, bool addEmptyFirst,
    const isoCodeListElement &language)
{
    combo->clear();
    // The empty row carries the id of an unset value, which comboElement turns back into an unset
    // element.
    if (addEmptyFirst)
        combo->addItem(QString(), -1);
    for (const CodeElementPtr &element : list.items())
        combo->addItem(element->getName(language), int(element->id));
    // A selected id that the list lacks leaves row 0 chosen without a word; warnIfNotInList
    // reports that case. With an empty first row and the ids 5 and 7, selecting 7 gives row 2.
    int row = 0;
    if (selected && selected->id != -1) {
        const int found = combo->findData(int(selected->id));
        if (found >= 0)
            row = found;
    }
    combo->setCurrentIndex(combo->count() > 0 ? row : -1);
}

bool warnIfNotInList(const isoCodeList &list, const CodeElementPtr &selected, const isoCodeListElement &language)
{
    if (!selected || selected->id == -1 || list.getbyId(selected->id))
        return false;
    platform::dialogs().message(
        textosIdioma().Item(QStringLiteral("CodeCombo.noALaLlista")).arg(selected->getName(language)),
        platform::MessageIcon::Warning);
    return true;
}

CodeElementPtr comboElement(const QComboBox *combo, const isoCodeList &list, isoVariablesGlobals *globals)
{
    // With no current row the data is invalid; that, -1 and an id the list lacks all end in the
    // new unset element.
    const QVariant id = combo->currentData();
    if (id.isValid() && id.toInt() != -1) {
        if (CodeElementPtr element = list.getbyId(id.toInt()))
            return element;
    }
    auto unset = std::make_shared<isoCodeListElement>();
    unset->Inicialitzar(globals);
    return unset;
}

void fillCodeCheckList(
    QListWidget *rows, const isoCodeList &list, const isoCodeList *ticked, const isoCodeListElement &language)
{
    rows->clear();
    for (const CodeElementPtr &element : list.items()) {
        auto *row = new QListWidgetItem(element->getName(language), rows);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setData(Qt::UserRole, int(element->id));
        row->setCheckState(ticked && ticked->getbyId(element->id) ? Qt::Checked : Qt::Unchecked);
    }
}

void takeTickedCodes(const QListWidget *rows, const isoCodeList &list, isoCodeList &target)
{
    QList<qint64> ticked;
    for (int i = 0; i < rows->count(); ++i) {
        if (rows->item(i)->checkState() != Qt::Checked)
            continue;
        if (CodeElementPtr element = list.getbyId(rows->item(i)->data(Qt::UserRole).toInt()))
            ticked.append(element->id);
    }
    // The held ids are copied before target is emptied, since their order decides the new one:
    // holding 3, 1 with rows 1, 2, 3 ticked gives 3, 1, 2. The elements are then fetched from
    // list, so list and target must be different objects.
    QList<qint64> held;
    for (const CodeElementPtr &element : target.items())
        held.append(element->id);
    target.RemoveAll();
    for (const qint64 id : heldThenNewlyTicked(held, ticked))
        target.Add(list.getbyId(id));
}

} // namespace kelmo::dialogs
