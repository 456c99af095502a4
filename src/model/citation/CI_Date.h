#pragma once

#include "core/isoVariablesGlobals.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace kelmo {

// One dated event of a citation: a date and its date type (a value of `dateTypeCode`).
class CI_Date {
public:
    qint64 id = 0; // the CI_DATE row written by the last Gravar
    GlobalsPtr globals;
    QDate var_date; // invalid: no date
    CodeElementPtr dateType = std::make_shared<isoCodeListElement>(); // id -1: not set

    void Inicialitzar(const GlobalsPtr &var_globals) { globals = var_globals; }
    // Reports CITATION_3 (no date type) and CITATION_4 (no date); true when neither fails.
    bool Validar(bool isMsgBox, const QString &const_del_camp = {}) const;
    // Inserts the date for the citation and answers its new ID.
    qint64 Gravar(qint64 CITATION_ID);
    // Reads the date type and the date of a CI_DATE row; `id` is left as it is.
    void Load(qint64 date_id);
    // A typed date (readers::typedDate): the empty text clears the date; a text that is not a date
    // is refused.
    bool setvar_date(const QString &str);
    // A copy with the same date and date type (a value of the code list stays that value); it has
    // no globals object and no id until it is added.
    std::shared_ptr<CI_Date> Clone() const;

    static constexpr const char *Table = "CI_DATE";
};

using DatePtr = std::shared_ptr<CI_Date>;

// The element of the code list with the identifier read from a column (the list's own element);
// an unset element when the column is NULL or not in the list. A value that is not a number is an
// error (readers::storedInteger).
CodeElementPtr codeElementOrUnset(const isoCodeList &list, const QVariant &id);

} // namespace kelmo
