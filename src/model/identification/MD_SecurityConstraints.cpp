/*
 * Keeps one security constraint: a classification code, two plain texts and a multilingual note.
 * The row holds the code, the plain texts and the note's main text, while the note's other
 * languages are saved, loaded and deleted separately under the table name, row identifier and
 * column name. Inicialitzar must come before any database work, validation or XML output, since
 * these go through the globals. Saving and XML output do nothing for a constraint that holds
 * nothing.
 */
#include "MD_SecurityConstraints.h"

#include "IdentificationSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"

namespace kelmo {

using namespace identification;

namespace {

const char *const kMDSecurityConstraintsSource = "Kelmo.MD_SecurityConstraints";
const QString kUserNote = QStringLiteral("USERNOTE");

} // namespace

// Both objects exist from construction on, so Inicialitzar and inUse can use the note at once.
MD_SecurityConstraints::MD_SecurityConstraints()
    : classification(std::make_shared<isoCodeListElement>())
    , userNote(std::make_shared<isoVersioIdiomatica>())
{
}

void MD_SecurityConstraints::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    userNote->Inicialitzar(var_globals);
}

void MD_SecurityConstraints::Load(qint64 securityC_id)
{
    platform::Cursor row
        = connectionOf(globals, kMDSecurityConstraintsSource)
              .query(QStringLiteral("SELECT * FROM MD_SECURITYCONSTRAINTS WHERE ID = ?"), {securityC_id});
    if (row.next()) {
        id = securityC_id;
        userNote->setTXT(row.value(kUserNote).toString());
        classificationSystem = row.value(QStringLiteral("CLASSIFICATIONSYSTEM")).toString();
        handlingDescription = row.value(QStringLiteral("HANDLINGDESCRIPTION")).toString();
        const std::optional<qint64> code = readers::storedInteger(row.value(QStringLiteral("CLASSCD_ID")));
        // The code is looked up in the loaded classification list, and a fresh element stands in
        // when there is no match, so an unknown stored code does not leave the pointer null.
        CodeElementPtr chosen = code ? globals->classificationCode->getbyId(*code) : nullptr;
        classification = chosen ? chosen : std::make_shared<isoCodeListElement>();
    }
    userNote->LoadTXTIdiomes(QString::fromLatin1(Table), id, kUserNote);
}

// Each call inserts a new row under a new identifier and overwrites id with it; an existing row is
// not updated.
qint64 MD_SecurityConstraints::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = connectionOf(globals, kMDSecurityConstraintsSource);
    id = globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    // With no classification chosen the column is left out, so the -1 that marks this in memory
    // does not reach the table.
    if (codeIdOf(classification) != -1)
        builder.AddColumn(QStringLiteral("CLASSCD_ID"), classification->id);
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("CLASSIFICATIONSYSTEM"), classificationSystem);
    builder.AddColumn(QStringLiteral("HANDLINGDESCRIPTION"), handlingDescription);
    builder.AddColumn(kUserNote, userNote->getTXT());
    builder.execute(db);
    // The language versions are filed under the new identifier, so this has to follow its
    // assignment.
    userNote->GravarTXTIdiomes(QString::fromLatin1(Table), id, kUserNote);
    return id;
}

void MD_SecurityConstraints::Borrar()
{
    connectionOf(globals, kMDSecurityConstraintsSource).execute(QStringLiteral("DELETE FROM MD_SECURITYCONSTRAINTS WHERE ID = ?"), {id});
    // The versions are found by the same table, identifier and column that Gravar used, so a
    // change to one of these keys must be made in Load, Gravar and here alike.
    userNote->Borrar(QString::fromLatin1(Table), id, kUserNote);
}

bool MD_SecurityConstraints::Validar(bool isMetadataConstraints) const
{
    if (codeIdOf(classification) != -1)
        return true;
    // The flag only chooses which field the error is reported on, the one for the metadata or the
    // one for the identification; the rule and its code are the same for both.
    globals->Errors->generarErrorValidacio(QStringLiteral("CONSTRAINTS_2"),
        isMetadataConstraints ? globals->CC->CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION
                              : globals->CC->CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION,
        false);
    return false;
}

// The note counts through its main text from getTXT alone.
bool MD_SecurityConstraints::inUse() const
{
    return codeIdOf(classification) != -1 || !userNote->getTXT().isEmpty() || !classificationSystem.isEmpty()
        || !handlingDescription.isEmpty();
}

// The caller creates the element and this method fills it with an attribute and children. The test
// for use comes first, so no XML identifier is requested for an empty constraint.
void MD_SecurityConstraints::fillXMLElement(platform::XmlElement elem) const
{
    if (!inUse())
        return;
    xml::addAttribute(elem, QStringLiteral("id"), globals->getXMLId());
    if (classification)
        classification->fillXMLElement(elem, QStringLiteral("classification"), QStringLiteral("MD_ClassificationCode"));
    xml::addCharacterString(elem, QStringLiteral("userNote"), userNote->getTXTforXML());
    xml::addCharacterString(elem, QStringLiteral("classificationSystem"), classificationSystem);
    xml::addCharacterString(elem, QStringLiteral("handlingDescription"), handlingDescription);
}

bool MD_SecurityConstraints::setuserNote(const QString &str)
{
    Q_UNUSED(str)
    return false;
}

bool MD_SecurityConstraints::setclassificationSystem(const QString &str)
{
    // Refused text gives no value, and the method returns before the assignment, so the old text
    // stays.
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    classificationSystem = *text;
    return true;
}

bool MD_SecurityConstraints::sethandlingDescription(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    handlingDescription = *text;
    return true;
}

} // namespace kelmo
