#include "CodeCombo.h"

#include <QComboBox>

namespace kelmo::dialogs {

const isoCodeListElement &namingLanguage(const isoVariablesGlobals &globals)
{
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
    if (addEmptyFirst)
        combo->addItem(QString(), -1);
    for (const CodeElementPtr &element : list.items())
        combo->addItem(element->getName(language), int(element->id));
    int row = 0;
    if (selected && selected->id != -1) {
        const int found = combo->findData(int(selected->id));
        if (found >= 0)
            row = found;
    }
    combo->setCurrentIndex(combo->count() > 0 ? row : -1);
}

CodeElementPtr comboElement(const QComboBox *combo, const isoCodeList &list, isoVariablesGlobals *globals)
{
    const QVariant id = combo->currentData();
    if (id.isValid() && id.toInt() != -1) {
        if (CodeElementPtr element = list.getbyId(id.toInt()))
            return element;
    }
    auto unset = std::make_shared<isoCodeListElement>();
    unset->Inicialitzar(globals);
    return unset;
}

} // namespace kelmo::dialogs
