/*
 * Stores, checks and exports legal constraints: two lists of restriction codes and one text in
 * several languages. The main row holds the text, each list has a link table of its own, and the
 * translations are kept under the table name, the identifier and the column name. Saving therefore
 * starts by taking the identifier that the other parts need. The constructor creates the three
 * parts and Inicialitzar gives them the globals, which has to happen before the database is used.
 */
#include "MD_LegalConstraints.h"

#include "IdentificationSupport.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"

namespace kelmo {

using namespace identification;

namespace {

const char *const kMDLegalConstraintsSource = "Kelmo.MD_LegalConstraints";
// Serves both as the column of the main row and as the key of the translations, so saving, loading
// and deleting have to use the same name.
const QString kOther = QStringLiteral("OTHERCONSTRAINTS");
const QString kOwner = QStringLiteral("LEGCONSTS_ID");
const QString kCode = QStringLiteral("RESTRICTCD_ID");

// Tells whether the list contains the code; null entries are passed over.
bool holds(const isoCodeList &list, qint16 codeId)
{
    for (const CodeElementPtr &element : list.items()) {
        if (element && element->id == codeId)
            return true;
    }
    return false;
}

} // namespace

MD_LegalConstraints::MD_LegalConstraints()
    : accessConstraints(std::make_shared<isoCodeList>())
    , useConstraints(std::make_shared<isoCodeList>())
    , otherConstraints(std::make_shared<isoVersioIdiomatica>())
{
}

void MD_LegalConstraints::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    // The code lists receive a plain pointer; the shared pointer kept in globals holds the object
    // alive for as long as these constraints exist.
    accessConstraints->Inicialitzar(var_globals.get());
    useConstraints->Inicialitzar(var_globals.get());
    otherConstraints->Inicialitzar(var_globals);
}

void MD_LegalConstraints::Load(qint64 legalC_id)
{
    platform::Cursor row = connectionOf(globals, kMDLegalConstraintsSource)
                               .query(QStringLiteral("SELECT * FROM MD_LEGALCONSTRAINTS WHERE ID = ?"), {legalC_id});
    if (row.next()) {
        id = legalC_id;
        otherConstraints->setTXT(row.value(kOther).toString());
        // Both lists choose from the same code table and differ only in the link table that stores
        // the choice.
        const QString codeTable = QStringLiteral("MD_RESTRICTIONCODE");
        accessConstraints->Load(QString::fromLatin1(AccessTable), kOwner, kCode, legalC_id, codeTable);
        useConstraints->Load(QString::fromLatin1(UseTable), kOwner, kCode, legalC_id, codeTable);
    }
    otherConstraints->LoadTXTIdiomes(QString::fromLatin1(Table), id, kOther);
}

qint64 MD_LegalConstraints::Gravar()
{
    platform::Database &db = connectionOf(globals, kMDLegalConstraintsSource);
    id = globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(kOther, otherConstraints->getTXT());
    builder.execute(db);
    // The translations and both code lists are stored under the new identifier, so they follow its
    // assignment.
    otherConstraints->GravarTXTIdiomes(QString::fromLatin1(Table), id, kOther);
    accessConstraints->Gravar(QString::fromLatin1(AccessTable), kOwner, kCode, id);
    useConstraints->Gravar(QString::fromLatin1(UseTable), kOwner, kCode, id);
    return id;
}

void MD_LegalConstraints::Borrar()
{
    platform::Database &db = connectionOf(globals, kMDLegalConstraintsSource);
    // These two statements spell out the names in AccessTable and UseTable, so a change to either
    // constant has to be made here too.
    db.execute(QStringLiteral("DELETE FROM MD_LEGALCONSMD_RESTRICTIONCODE WHERE LEGCONSTS_ID = ?"), {id});
    db.execute(QStringLiteral("DELETE FROM MD_LEGALCONSMD_RESTRICTIONCO_1 WHERE LEGCONSTS_ID = ?"), {id});
    db.execute(QStringLiteral("DELETE FROM MD_LEGALCONSTRAINTS WHERE ID = ?"), {id});
    otherConstraints->Borrar(QString::fromLatin1(Table), id, kOther);
}

// The rule is the same for the metadata's constraints and the data's; the flag only picks the
// field that the error points to.
bool MD_LegalConstraints::Validar(bool isMetadataConstraints) const
{
    const QString &field = isMetadataConstraints ? globals->CC->CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_OTHER
                                                 : globals->CC->CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_OTHER;
    const bool otherGiven = !otherConstraints->getTXT().isEmpty();
    bool result = true;
    // With code 8 in both lists and no text, CONSTRAINTS_3 is reported twice and the result is
    // false. With a text given, the same codes pass.
    for (const CodeListPtr &list : {accessConstraints, useConstraints}) {
        if (holds(*list, OtherRestrictions) && !otherGiven) {
            globals->Errors->generarErrorValidacio(QStringLiteral("CONSTRAINTS_3"), field, false);
            result = false;
        }
    }
    return result;
}

bool MD_LegalConstraints::inUse() const
{
    return accessConstraints->Count() > 0 || useConstraints->Count() > 0 || !otherConstraints->getTXT().isEmpty();
}

void MD_LegalConstraints::fillXMLElement(platform::XmlElement elem) const
{
    if (!inUse())
        return;
    // The children go straight into the caller's element, with no wrapper added here. The
    // identifier is requested only after the check above, so empty constraints do not use one up.
    xml::addAttribute(elem, QStringLiteral("id"), globals->getXMLId());
    accessConstraints->fillXMLElement(elem, QStringLiteral("accessConstraints"), QStringLiteral("MD_RestrictionCode"));
    useConstraints->fillXMLElement(elem, QStringLiteral("useConstraints"), QStringLiteral("MD_RestrictionCode"));
    xml::addCharacterString(elem, QStringLiteral("otherConstraints"), otherConstraints->getTXTforXML());
}

} // namespace kelmo
