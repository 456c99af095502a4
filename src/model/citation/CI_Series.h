#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace kelmo {

// The series of a citation, a one-to-one child kept in its own row.
class CI_Series {
public:
    GlobalsPtr globals;
    qint64 id = 0; // the CI_SERIES row; 0 until loaded or saved
    QString name;
    QString issueIdentification;

    void Inicialitzar(const GlobalsPtr &var_globals) { globals = var_globals; }
    // The new ID, or -1 when the series holds nothing.
    qint64 Gravar();
    // Takes the SERIES_ID column as read: NULL, 0, the empty text or a value that is not an
    // identifier read nothing.
    void Load(const QVariant &series_id);
    void Borrar();
    bool inUse() const { return !name.isEmpty() || !issueIdentification.isEmpty(); }
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // The same texts with no id.
    std::shared_ptr<CI_Series> Clone() const;

    bool setname(const QString &str);
    bool setissueIdentification(const QString &str);

    static constexpr const char *Table = "CI_SERIES";
};

using SeriesPtr = std::shared_ptr<CI_Series>;

} // namespace kelmo
