/*
 * Saves, reads back, checks and exports the constraints tied to one data identification. Gravar
 * lets a constraint insert its own rows and then adds a link row to the owner; Load follows the
 * link rows back in rowid order, which keeps the order of saving. Borrar works from the stored
 * rows and builds temporary constraints for them, so it needs the owner's identifier but no
 * earlier Load.
 */
#include "MD_ConstraintsCollection.h"

#include "core/Readers.h"
#include "core/RvLog.h"
#include "core/RvSqlBuilder.h"

namespace kelmo {

using namespace identification;

void MD_ConstraintsCollection::Gravar(qint64 ID_FK)
{
    RvSqlBuilder builder;
    for (const ConstraintsPtr &constraint : std::as_const(m_items)) {
        const qint64 saved = constraint->Gravar();
        // A constraint not in use has written nothing, so there is no row that a link could point
        // to.
        if (saved == -1)
            continue;
        builder.reset();
        builder.SetTable(QString::fromLatin1(LinkTable));
        builder.AddColumn(QStringLiteral("DATAIDENT_ID"), ID_FK);
        builder.AddColumn(QStringLiteral("CONSTS_ID"), saved);
        builder.execute(connection());
    }
}

void MD_ConstraintsCollection::Load(qint64 ID_FK)
{
    platform::Cursor links = connection().query(
        QStringLiteral("SELECT CONSTS_ID FROM MD_CONSTRMD_DATAIDENTIFICATION WHERE DATAIDENT_ID = ? ORDER BY rowid"),
        {ID_FK});
    while (links.next()) {
        const std::optional<qint64> constraintId = readers::storedInteger(links.value(0));
        if (!constraintId)
            continue;
        ConstraintsPtr constraint = newItem();
        try {
            constraint->Load(*constraintId);
        } catch (const platform::RuntimeError &e) {
            // The number alone could come from another source, so both must match. Any other error
            // ends the load, with the constraints appended so far still in the list.
            if (e.number() != MD_Constraints::ErrorNoSubClass || e.source() != QLatin1String("md_constraints"))
                throw;
            // One bad row must not make the metaset unopenable; Borrar works from the stored rows.
            logErrors().append(QStringLiteral("MD_ConstraintsCollection.Load()"), e.source(),
                QString::number(e.number()), e.description() + QStringLiteral("(ID %1)").arg(*constraintId), false);
            continue;
        }
        m_items.append(constraint);
    }
}

void MD_ConstraintsCollection::Borrar(qint64 dataIdent_id)
{
    platform::Database &db = connection();
    struct Stored {
        qint64 id, legal, security;
    };
    QList<Stored> stored;
    platform::Cursor rows = db.query(QStringLiteral("SELECT c.ID, c.LEGCONSTS_ID, c.SECCONSTS_ID FROM "
                                                    "MD_CONSTRMD_DATAIDENTIFICATION l JOIN MD_CONSTRAINTS c ON c.ID = "
                                                    "l.CONSTS_ID WHERE l.DATAIDENT_ID = ? ORDER BY l.rowid"),
        {dataIdent_id});
    // Read out in full before the link rows go, because the query finds the constraints through
    // those links.
    while (rows.next())
        stored.append(
            {readers::storedId(rows.value(0)), readers::storedId(rows.value(1)), readers::storedId(rows.value(2))});
    db.execute(QStringLiteral("DELETE FROM MD_CONSTRMD_DATAIDENTIFICATION WHERE DATAIDENT_ID = ?"), {dataIdent_id});
    // Deleted from what is stored, so that no row of a sub-class or language version is left,
    // whatever the list in memory holds.
    for (const Stored &row : std::as_const(stored)) {
        MD_Constraints constraint;
        constraint.Inicialitzar(m_globals);
        constraint.id = row.id;
        // A new constraint holds a legal sub-class, so only a row with a security sub-class alone
        // needs the switch. With legal 0 and security 7 the security sub-class 7 is deleted; with
        // legal 4 and security 7 the constraint takes legal 4 with it, and the block after Borrar
        // deletes security 7.
        if (row.legal == 0 && row.security != 0)
            constraint.setsubClasseAsSecurityConstraints();
        constraint.subClasse()->id = row.legal != 0 ? row.legal : row.security;
        constraint.Borrar();
        if (row.legal != 0 && row.security != 0) {
            MD_SecurityConstraints security;
            security.Inicialitzar(m_globals);
            security.id = row.security;
            security.Borrar();
        }
    }
}

bool MD_ConstraintsCollection::Validar(bool isMetadataConstraints) const
{
    bool result = true;
    // The call stands left of && so that a constraint is still checked after an earlier one has
    // failed. An empty list is valid.
    for (const ConstraintsPtr &constraint : m_items)
        result = constraint->Validar(isMetadataConstraints) && result;
    return result;
}

void MD_ConstraintsCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const ConstraintsPtr &constraint : m_items)
        constraint->fillXMLElement(pare, tagName);
}

} // namespace kelmo
