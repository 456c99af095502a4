#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace kelmo {

class isoCodeListElement;
class isoVariablesGlobals;

// The help text of one editor field in English, Catalan and Spanish.
struct isoMicrohelp {
    QString camp;
    QString def;
    QString def_ca;
    QString def_sp;
};

// The field-help texts of table MICROHELP, read once, answered in a metaset language.
class isoMicroHelpCollection {
public:
    // Replaces the texts held by those of the database. Throws on a database error or on two rows of
    // one field (without regard to case), keeping the texts held.
    void init(const std::shared_ptr<isoVariablesGlobals> &var_globals);
    // The help of the field in the language (the metaset language of the asking editor), or the
    // interface text "help.noajuda" when it has none.
    QString getHelp(const QString &camp, const isoCodeListElement &language) const;
    int Count() const { return int(m_entries.size()); }

private:
    std::shared_ptr<isoVariablesGlobals> m_globals;
    QList<isoMicrohelp> m_entries;
    QHash<QString, qsizetype> m_byField; // case-folded field key to position
};

} // namespace kelmo
