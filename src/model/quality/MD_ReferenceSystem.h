#pragma once

#include "MD_ProjectionParameters.h"
#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>
#include <optional>

namespace kelmo {

// One entry of the reference-system catalogue that every metaset of the database chooses from
// (table MD_REFERENCESYSTEM). An entry is saved at once, in a transaction of its own, and
// metasets refer to it by its identifier.
class MD_ReferenceSystem {
public:
    MD_ReferenceSystem();

    qint64 id = 0; // 0: not stored yet
    QString referenceSystemIdentifier; // the name: mandatory, unique in the catalogue
    QString epsgCode;
    QString projection;
    QString ellipsoid;
    QString datum;
    std::optional<double> semiMajorAxis;
    QString axisUnits;
    std::optional<double> denominatorOfFlatteningRatio;
    std::shared_ptr<MD_ProjectionParameters> projectionParameters;

    // True for a predefined entry, as its row says.
    bool isFixed() const { return m_fixed; }
    QString getDescription() const { return referenceSystemIdentifier; }

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Inserts a new entry (id 0), which then receives its id, or updates the stored one, every
    // field included; runs in a transaction of its own, nested in the caller's when there is one.
    // Throws RuntimeError 513 (source "referencesystem") when it fails, after undoing its
    // changes; on a secondary connection it writes nothing and throws PermissionDenied.
    bool Gravar();
    // Reads the row of the identifier; 0 or an identifier without a row changes nothing.
    void Load(qint64 refsystem_id);
    bool Validar();
    // Deletes the entry unless a metaset refers to it (false then). Throws PermissionDenied on a
    // secondary connection.
    bool Borrar();
    // True when a stored metaset refers to the entry.
    bool usedByStoredMetasets() const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    bool setreferenceSystemIdentifier(const QString &str);
    bool setprojection(const QString &str);
    bool setellipsoid(const QString &str);
    bool setdatum(const QString &str);
    bool setEpsgCode(const QString &str);
    // Either decimal sign; an empty text clears the value.
    bool setsemiMajorAxis(const QString &str);
    bool setaxisUnits(const QString &str);
    bool setdenominatorOfFlatteningRatio(const QString &str);

    static constexpr long ErrorSaving = 513;

private:
    bool inUse() const;
    void refuseOnSecondaryConnection(const QString &what) const;
    void insertRow();
    void updateRow();
    void readRow(const platform::Cursor &row);

    GlobalsPtr m_globals;
    bool m_fixed = false;
};

} // namespace kelmo
