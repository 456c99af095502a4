/*
 * Moves one map sheet between memory and its MD_FULL row, and validates and copies it. The
 * description is split: the metaset-language text sits in the row itself, while the other
 * languages are kept apart, keyed by table name, row identifier and column name. Inserting,
 * updating and deleting therefore each take two steps, the row first and then those texts.
 * Inicialitzar must precede database work and validation, which go through the globals object.
 */
#include "MD_Full.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "model/citation/ModelSupport.h"
#include "model/identification/IdentificationSupport.h"
#include "platform/Database.h"

namespace kelmo {

namespace {

const QString kSource = QStringLiteral("MD_Full");
// This name is also the key under which the description's other languages are stored, and
// MD_FullCollection looks them up by it. Load, sqlUPDATE and sqlDELETE spell the table out in
// their SQL, so a rename has to reach them too.
const QString kTable = QString::fromLatin1(MD_Full::Table);
const QString kDescription = QString::fromLatin1(MD_Full::DescriptionColumn);

// Not given travels as NULL.
QVariant textValue(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A date travels as ISO text, for example "2004-05-31", and an invalid one as NULL.
QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

} // namespace

void MD_Full::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    caixa->Inicialitzar(var_globals);
    descripcio->Inicialitzar(var_globals);
}

bool MD_Full::inUse() const
{
    return !titol.isEmpty() || !identificadorFull.isEmpty() || !edicio.isEmpty() || !escalaDeVol.isEmpty()
        || !descripcio->getTXT().isEmpty();
}

// The positions are looked up by name, so the column order behind SELECT * does not matter.
// MD_FullCollection builds this once and reuses it for all the rows of its query.
MD_Full::Columns::Columns(const platform::Cursor &row)
    : id(row.column(QStringLiteral("ID")))
    , titol(row.column(QStringLiteral("TITOL")))
    , identificadorFull(row.column(QStringLiteral("IDENTIFICADORFULL")))
    , edicio(row.column(QStringLiteral("EDICIO")))
    , escalaDeVol(row.column(QStringLiteral("ESCALADEVOL")))
    , dataEdicio(row.column(QStringLiteral("DATAEDICIO")))
    , dataDeVol(row.column(QStringLiteral("DATADEVOL")))
    , descripcio(row.column(kDescription))
    , north(row.column(QStringLiteral("NORTHBOUNDLATITUDE")))
    , south(row.column(QStringLiteral("SOUTHBOUNDLATITUDE")))
    , east(row.column(QStringLiteral("EASTBOUNDLONGITUDE")))
    , west(row.column(QStringLiteral("WESTBOUNDLONGITUDE")))
{
}

// Leaves the globals object and the three marks alone. The columns must come from the same
// statement as the row, because they are plain positions.
void MD_Full::readRow(const platform::Cursor &row, const Columns &columns)
{
    id = readers::storedId(row, columns.id);
    titol = model::textOf(row, columns.titol);
    identificadorFull = model::textOf(row, columns.identificadorFull);
    edicio = model::textOf(row, columns.edicio);
    escalaDeVol = model::textOf(row, columns.escalaDeVol);
    dataEdicio = readers::storedDate(row, columns.dataEdicio);
    dataDeVol = readers::storedDate(row, columns.dataDeVol);
    descripcio->setTXT(model::textOf(row, columns.descripcio));
    caixa->northBoundLatitude = readers::storedReal(row, columns.north);
    caixa->southBoundLatitude = readers::storedReal(row, columns.south);
    caixa->eastBoundLongitude = readers::storedReal(row, columns.east);
    caixa->westBoundLongitude = readers::storedReal(row, columns.west);
}

void MD_Full::Load(qint64 full_id)
{
    {
        // The inner block ends the cursor's life before the description's texts are read by
        // further database work.
        platform::Cursor row = model::connectionOf(globals, kSource)
                                   .query(QStringLiteral("SELECT * FROM MD_FULL WHERE ID = ?"), {full_id});
        if (row.next())
            readRow(row);
    }
    descripcio->LoadTXTIdiomes(kTable, id, kDescription);
}

void MD_Full::Borrar()
{
    // MD_FullCollection calls this on a temporary sheet that has only its globals object and id
    // set, after deleting the rows in one statement. Nothing here may depend on other fields.
    descripcio->Borrar(kTable, id, kDescription);
}

bool MD_Full::Validar() const
{
    const auto popup = [this](const char *key) {
        globals->Errors->generarErrorValidacio(QString::fromLatin1(key), QString(), true);
    };
    // Each check runs even when an earlier one failed, so a sheet without title and identifier
    // raises both FULLS_1 and FULLS_2.
    bool valid = true;
    if (titol.isEmpty()) {
        popup("FULLS_1");
        valid = false;
    }
    if (identificadorFull.isEmpty()) {
        popup("FULLS_2");
        valid = false;
    }
    // An empty box passes its own check, so a sheet without an east bound fails here.
    const bool boxValid = caixa->Validar();
    if (!boxValid || !caixa->eastBoundLongitude) {
        popup("FULLS_3");
        valid = false;
    }
    return valid;
}

std::shared_ptr<MD_Full> MD_Full::Clone() const
{
    // The id is not copied and stays 0, so the copy does not pass for the stored row.
    auto copy = std::make_shared<MD_Full>();
    copy->globals = globals;
    copy->titol = titol;
    copy->identificadorFull = identificadorFull;
    copy->edicio = edicio;
    copy->dataEdicio = dataEdicio;
    copy->escalaDeVol = escalaDeVol;
    copy->dataDeVol = dataDeVol;
    copy->isCreated = isCreated;
    copy->isDeleted = isDeleted;
    copy->isModified = isModified;
    // Copying these two pointers instead would make both sheets edit the same box and description.
    copy->caixa = caixa->Clone();
    copy->descripcio = descripcio->Clone();
    return copy;
}

qint64 MD_Full::sqlINSERT(qint64 metadata_id)
{
    // A sheet with nothing but dates or a box is not in use, so it gets no row and no identifier.
    if (!inUse())
        return -1;
    platform::Database &db = model::connectionOf(globals, kSource);
    // The identifier is set before the insert runs, so it stays in the sheet even if the insert
    // fails or is rolled back later.
    id = globals->SelectMax(QStringLiteral("ID"), kTable);
    RvSqlBuilder builder;
    builder.SetTable(kTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    // Ties the sheet to its metaset; MD_FullCollection selects, counts and deletes by this column.
    // sqlUPDATE does not write it, so an update cannot move a sheet to another metaset.
    builder.AddColumn(QStringLiteral("METADATA_FILEIDENTIFIER"), metadata_id);
    builder.AddColumn(QStringLiteral("TITOL"), titol);
    builder.AddColumn(QStringLiteral("IDENTIFICADORFULL"), identificadorFull);
    builder.AddColumn(QStringLiteral("EDICIO"), edicio);
    builder.AddColumn(QStringLiteral("DATAEDICIO"), dataEdicio);
    builder.AddColumn(QStringLiteral("ESCALADEVOL"), escalaDeVol);
    builder.AddColumn(QStringLiteral("DATADEVOL"), dataDeVol);
    builder.AddColumn(kDescription, descripcio->getTXT());
    builder.AddColumn(QStringLiteral("NORTHBOUNDLATITUDE"), caixa->northBoundLatitude);
    builder.AddColumn(QStringLiteral("SOUTHBOUNDLATITUDE"), caixa->southBoundLatitude);
    builder.AddColumn(QStringLiteral("EASTBOUNDLONGITUDE"), caixa->eastBoundLongitude);
    builder.AddColumn(QStringLiteral("WESTBOUNDLONGITUDE"), caixa->westBoundLongitude);
    builder.execute(db);
    descripcio->GravarTXTIdiomes(kTable, id, kDescription);
    return id;
}

void MD_Full::sqlUPDATE()
{
    platform::Database &db = model::connectionOf(globals, kSource);
    // Values are bound by position: twelve columns in the order of the SET list, then the id once
    // more for the WHERE clause. A new column needs its placeholder and its value at the same
    // place in both lists.
    db.execute(QStringLiteral("UPDATE MD_FULL SET ID = ?, TITOL = ?, IDENTIFICADORFULL = ?, EDICIO = ?, "
                              "DATAEDICIO = ?, ESCALADEVOL = ?, DATADEVOL = ?, DESCRIPCIO = ?, "
                              "NORTHBOUNDLATITUDE = ?, SOUTHBOUNDLATITUDE = ?, EASTBOUNDLONGITUDE = ?, "
                              "WESTBOUNDLONGITUDE = ? WHERE ID = ?"),
        {id, textValue(titol), textValue(identificadorFull), textValue(edicio), dateValue(dataEdicio),
            textValue(escalaDeVol), dateValue(dataDeVol), textValue(descripcio->getTXT()),
            readers::boundValue(caixa->northBoundLatitude), readers::boundValue(caixa->southBoundLatitude),
            readers::boundValue(caixa->eastBoundLongitude), readers::boundValue(caixa->westBoundLongitude), id});
    // The other languages are edited with the sheet, so they are rewritten with it.
    descripcio->GravarTXTIdiomes(kTable, id, kDescription);
}

void MD_Full::sqlDELETE()
{
    // Unlike Borrar, this removes the row too, for a single sheet marked as deleted.
    model::connectionOf(globals, kSource).execute(QStringLiteral("DELETE FROM MD_FULL WHERE ID = ?"), {id});
    descripcio->Borrar(kTable, id, kDescription);
}

} // namespace kelmo
