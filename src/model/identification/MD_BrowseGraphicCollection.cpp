/*
 * Carries loading, saving, validation, export and deletion over to the graphics of one data
 * identification. Deletion goes by what is stored and not by the list in memory, which it leaves
 * unchanged.
 */
#include "MD_BrowseGraphicCollection.h"

#include "core/Readers.h"

namespace kelmo {

using namespace identification;

void MD_BrowseGraphicCollection::Gravar(qint64 ID_FK)
{
    for (const BrowseGraphicPtr &graphic : std::as_const(m_items))
        graphic->Gravar(ID_FK);
}

void MD_BrowseGraphicCollection::Load(qint64 dataIdent_id)
{
    platform::Cursor rows = connection().query(
        QStringLiteral("SELECT ID FROM MD_BROWSEGRAPHIC WHERE DATAIDENT_ID = ? ORDER BY ID"), {dataIdent_id});
    while (rows.next()) {
        BrowseGraphicPtr graphic = newItem();
        graphic->Load(readers::storedId(rows.value(0)));
        // Added after its row is read; calling Load twice would list the same graphics twice, as
        // nothing is cleared first.
        m_items.append(graphic);
    }
}

void MD_BrowseGraphicCollection::Borrar(qint64 dataIdent_id)
{
    platform::Database &db = connection();
    // Gathered while the rows still exist, since the language versions can be reached only through
    // these identifiers.
    QList<qint64> stored;
    platform::Cursor rows = db.query(
        QStringLiteral("SELECT ID FROM MD_BROWSEGRAPHIC WHERE DATAIDENT_ID = ? ORDER BY ID"), {dataIdent_id});
    while (rows.next())
        stored.append(readers::storedId(rows.value(0)));
    db.execute(QStringLiteral("DELETE FROM MD_BROWSEGRAPHIC WHERE DATAIDENT_ID = ?"), {dataIdent_id});
    for (qint64 graphicId : std::as_const(stored)) {
        MD_BrowseGraphic graphic;
        graphic.Inicialitzar(m_globals);
        graphic.id = graphicId;
        graphic.Borrar();
    }
}

void MD_BrowseGraphicCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const BrowseGraphicPtr &graphic : m_items)
        graphic->fillXMLElement(pare, tagName);
}

bool MD_BrowseGraphicCollection::Validar() const
{
    bool result = true;
    // Validar comes first in the expression so that every graphic gets its report, even after a
    // failure.
    for (const BrowseGraphicPtr &graphic : m_items)
        result = graphic->Validar() && result;
    return result;
}

} // namespace kelmo
