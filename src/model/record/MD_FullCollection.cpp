#include "MD_FullCollection.h"

#include "core/Readers.h"
#include "model/citation/ModelSupport.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QHash>

namespace kelmo {

namespace {

const QString kMDFullCollectionSource = QStringLiteral("MD_FullCollection");

} // namespace

void MD_FullCollection::Load(qint64 ID_FK, qint64 idFull, SheetLoadProgress *progressBar)
{
    FullsCarregats = false;
    CancelarCarrega = false;
    // The rows are read before the window gets to run its events, so that no statement is left
    // open while it does.
    QList<FullPtr> read;
    {
        platform::Database &db = model::connectionOf(m_globals, kMDFullCollectionSource);
        platform::Cursor rows = idFull == 0
            ? db.query(QStringLiteral("SELECT * FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ? ORDER BY ID"), {ID_FK})
            : db.query(QStringLiteral("SELECT * FROM MD_FULL WHERE ID = ?"), {idFull});
        const MD_Full::Columns columns(rows);
        while (rows.next()) {
            auto sheet = std::make_shared<MD_Full>();
            sheet->Inicialitzar(m_globals);
            sheet->readRow(rows, columns);
            read.append(sheet);
        }
    }
    if (!read.isEmpty())
        loadDescriptions(read, ID_FK, idFull);
    int n = 1;
    for (const FullPtr &sheet : std::as_const(read)) {
        m_items.append(sheet);
        if (!progressBar)
            continue;
        progressBar->setValue(n++);
        if (CancelarCarrega) {
            m_items.clear();
            return;
        }
        progressBar->processEvents();
    }
    FullsCarregats = true;
}

void MD_FullCollection::loadDescriptions(const QList<FullPtr> &sheets, qint64 ID_FK, qint64 idFull)
{
    const QString table = QString::fromLatin1(MD_Full::Table);
    const QString column = QString::fromLatin1(MD_Full::DescriptionColumn);
    if (idFull != 0) {
        for (const FullPtr &sheet : sheets)
            sheet->descripcio->LoadTXTIdiomes(table, sheet->id, column);
        return;
    }
    // The other-language descriptions of every sheet of the metaset in one statement, sheet by
    // sheet in the order of their identifiers and each sheet's texts in the order they were stored,
    // as reading them sheet by sheet would take them. The metaset's sheets come first and each
    // sheet's texts are found by their owner (CROSS JOIN keeps that order): the other way round
    // SQLite would read the descriptions of every sheet of every metaset.
    QHash<qint64, MD_Full *> byId;
    byId.reserve(sheets.size());
    for (const FullPtr &sheet : sheets)
        byId.insert(sheet->id, sheet.get());
    platform::Cursor texts = model::connectionOf(m_globals, kMDFullCollectionSource)
                                 .query(QStringLiteral("SELECT TEXTIDIOMES.TAULA_PK, TEXTIDIOMES.\"LANGUAGE\", "
                                                       "TEXTIDIOMES.TXT FROM MD_FULL CROSS JOIN TEXTIDIOMES "
                                                       "ON TEXTIDIOMES.TAULA = ? AND TEXTIDIOMES.COLUMNA = ? "
                                                       "AND TEXTIDIOMES.TAULA_PK = MD_FULL.ID "
                                                       "WHERE MD_FULL.METADATA_FILEIDENTIFIER = ? "
                                                       "ORDER BY MD_FULL.ID, TEXTIDIOMES.rowid"),
                                     {table, column, ID_FK});
    while (texts.next()) {
        const qint64 owner = readers::storedId(texts, 0);
        if (MD_Full *sheet = byId.value(owner))
            sheet->descripcio->takeStoredText(table, owner, column, model::textOf(texts, 1), model::textOf(texts, 2));
    }
}

void MD_FullCollection::Gravar(qint64 ID_FK)
{
    for (const FullPtr &sheet : std::as_const(m_items)) {
        if (!sheet->isDeleted)
            sheet->sqlINSERT(ID_FK);
    }
}

void MD_FullCollection::ActualitzarBDD(qint64 fid)
{
    for (const FullPtr &sheet : std::as_const(m_items)) {
        if (sheet->isCreated) {
            if (!sheet->isDeleted)
                sheet->sqlINSERT(fid);
        } else if (sheet->isDeleted) {
            sheet->sqlDELETE();
        } else if (sheet->isModified) {
            sheet->sqlUPDATE();
        }
    }
}

void MD_FullCollection::saveCommitted()
{
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items[i]->isDeleted) {
            m_items.removeAt(i);
            continue;
        }
        m_items[i]->isCreated = false;
        m_items[i]->isModified = false;
    }
}

void MD_FullCollection::Borrar(qint64 ID_FK)
{
    platform::Database &db = model::connectionOf(m_globals, kMDFullCollectionSource);
    // The description texts of the stored sheets go with them, also of those not loaded into the
    // list; the ids held in the list may be stale (an insert rolled back) and are not used.
    QList<qint64> stored;
    {
        platform::Cursor rows
            = db.query(QStringLiteral("SELECT ID FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ?"), {ID_FK});
        while (rows.next())
            stored.append(readers::storedId(rows.value(0)));
    }
    db.execute(QStringLiteral("DELETE FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ?"), {ID_FK});
    for (const qint64 sheetId : std::as_const(stored)) {
        MD_Full sheet;
        sheet.Inicialitzar(m_globals);
        sheet.id = sheetId;
        sheet.Borrar();
    }
}

bool MD_FullCollection::IdentificadorUtilitzat(const QString &identifier) const
{
    for (const FullPtr &sheet : m_items) {
        if (sheet->identificadorFull == identifier)
            return true;
    }
    return false;
}

int MD_FullCollection::storedCount(qint64 ID_FK) const
{
    const QVariant count
        = model::connectionOf(m_globals, kMDFullCollectionSource)
              .scalar(QStringLiteral("SELECT COUNT(*) FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ?"), {ID_FK});
    return int(readers::storedInteger(count).value_or(0));
}

bool MD_FullCollection::inUse() const
{
    for (const FullPtr &sheet : m_items) {
        if (!sheet->isDeleted && sheet->inUse())
            return true;
    }
    return false;
}

} // namespace kelmo
