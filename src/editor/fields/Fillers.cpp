#include "Fillers.h"

#include "CheckList.h"
#include "core/ErrorTrap.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "core/TickedOrder.h"
#include "core/isoString.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QSignalBlocker>

namespace kelmo::Inicialitzadors {

namespace {

// Selects the first row whose text is `wanted`. A value without a row is told to the user (it is
// in the record but not offered, so the combo cannot show it) and written to the log unshown.
bool selectRow(
    QComboBox &combo, const QString &wanted, bool emptyFirstRow, const char *warningKey, const char *logStart)
{
    for (int row = 0; row < combo.count(); ++row) {
        if (combo.itemText(row) == wanted) {
            combo.setCurrentIndex(row);
            return true;
        }
    }
    platform::dialogs().message(messageText(warningKey).arg(wanted), platform::MessageIcon::Warning);
    combo.setCurrentIndex(emptyFirstRow && combo.count() > 0 ? 0 : -1);
    logErrors().append(QString::fromLatin1(logStart) + wanted + QStringLiteral("< no apareix al combo"), QString(),
        QStringLiteral("0"), QString(), false);
    return false;
}

void startCombo(QComboBox &combo, bool emptyFirstRow)
{
    combo.clear();
    if (emptyFirstRow)
        combo.addItem(QString(), -1);
}

// After filling: row 0 when there is one, no row otherwise.
void selectFirst(QComboBox &combo)
{
    combo.setCurrentIndex(combo.count() > 0 ? 0 : -1);
}

} // namespace

bool InicialitzaCombo(QComboBox &combo, const isoCodeList &list, const CodeElementPtr &selected, bool emptyFirstRow,
    const isoCodeListElement &language)
{
    bool found = false;
    const bool ran = trapErrors("InicialitzaCombo()", [&] {
        startCombo(combo, emptyFirstRow);
        for (const CodeElementPtr &element : list.items())
            combo.addItem(element->getName(language), int(element->id));
        if (!selected) {
            selectFirst(combo);
            found = true;
            return;
        }
        found = selectRow(
            combo, selected->getName(language), emptyFirstRow, "combo.codiNoHiEs", "InicialitzaCombo()->item: >");
    });
    return ran && found;
}

bool InicialitzaCheckedList(fields::CheckList &checkList, const isoCodeList &list, const isoCodeList *selected,
    bool emptyFirstRow, const isoCodeListElement &language)
{
    return trapErrors("InicialitzaCheckedList()", [&] {
        // The marks a load sets are the record's, not the user's: no check handler answers them.
        const QSignalBlocker quiet(checkList);
        checkList.clearRows();
        if (emptyFirstRow)
            checkList.addRow(QString());
        // Each row keeps the id of its element: a list another window rebuilds meanwhile moves no
        // choice onto another element.
        for (const CodeElementPtr &element : list.items())
            checkList.setRowKey(checkList.addRow(element->getName(language)), element->id);
        if (!selected || selected->Count() <= 0)
            return;
        for (int row = 0; row < checkList.rowCount(); ++row) {
            const qint64 key = checkList.rowKey(row);
            if (key != 0 && selected->getbyId(key))
                checkList.setRowSelected(row, true);
        }
    });
}

bool InicialitzaList(QListWidget &listBox, const isoStringCollection &texts, bool emptyFirstRow)
{
    return trapErrors("InicialitzaList()", [&] {
        listBox.clear();
        if (emptyFirstRow)
            listBox.addItem(QString());
        for (const StringPtr &text : texts.items())
            listBox.addItem(text->str);
    });
}

void AssignaSeleccioDeCheckList(const fields::CheckList &checkList, const isoCodeList &source, CodeListPtr &target)
{
    trapErrors("Inicialitzadors.AssignaSeleccioDeCheckList", [&] {
        // A row is its element by id, whatever the source's order now; an element the source no
        // longer has stays chosen only when the record held it already.
        QHash<qint64, CodeElementPtr> ticked;
        QList<qint64> tickedIds;
        for (const qint64 key : tickedKeys(checkList)) {
            CodeElementPtr element = source.getbyId(key);
            if (!element && target)
                element = target->getbyId(key);
            if (element && !ticked.contains(element->id)) {
                ticked.insert(element->id, element);
                tickedIds.append(element->id);
            }
        }
        QList<qint64> heldIds;
        if (target) {
            for (const CodeElementPtr &held : target->items())
                heldIds.append(held->id);
            target->RemoveAll();
        } else {
            target = std::make_shared<isoCodeList>();
        }
        for (const qint64 id : heldThenNewlyTicked(heldIds, tickedIds))
            target->Add(ticked.value(id));
    });
}

QList<qint64> tickedKeys(const fields::CheckList &checkList)
{
    QList<qint64> keys;
    for (int row = 0; row < checkList.rowCount(); ++row) {
        if (checkList.isRowSelected(row) && checkList.rowKey(row) != 0)
            keys.append(checkList.rowKey(row));
    }
    return keys;
}

CodeElementPtr elementOfCombo(const QComboBox &combo, const isoCodeList &list, const isoCodeListElement &language)
{
    // A row InicialitzaCombo filled is its element by id; any other row by its text.
    const QVariant id = combo.currentIndex() < 0 ? QVariant() : combo.currentData();
    if (id.isValid() && id.toLongLong() != -1) {
        if (CodeElementPtr element = list.getbyId(id.toLongLong()))
            return element;
    }
    return list.getByName(combo.currentIndex() < 0 ? QString() : combo.currentText(), language);
}

bool InicialitzaComboKeywordCitations(QComboBox &combo, const MD_Keyword_CitationC &thesauri,
    const KeywordCitationPtr &selected, bool emptyFirstRow, const isoCodeListElement &language)
{
    bool found = false;
    const bool ran = trapErrors("InicialitzaComboKeywordCitations()", [&] {
        startCombo(combo, emptyFirstRow);
        for (const KeywordCitationPtr &thesaurus : thesauri.items())
            combo.addItem(thesaurus->getDescription(language), thesaurus->id);
        if (!selected) {
            selectFirst(combo);
            found = true;
            return;
        }
        found = selectRow(combo, selected->getDescription(language), emptyFirstRow, "combo.citacioNoHiEs",
            "InicialitzaComboKeywordCitations()->item: >");
    });
    return ran && found;
}

} // namespace kelmo::Inicialitzadors
