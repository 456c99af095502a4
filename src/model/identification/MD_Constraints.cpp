/*
 * Manages one constraints record: a multilingual use limitation plus one sub-class object, either
 * legal or security, that holds the details. Saving stores the sub-class first, puts its
 * identifier in the matching link column and then stores the language versions under the new row.
 * Loading reads the link columns to decide which kind of sub-class to create. Validation, deletion
 * and export hand their part on to whichever sub-class is held at that moment, so it must match
 * the stored row before Borrar is called.
 */
#include "MD_Constraints.h"

#include "IdentificationSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"

namespace kelmo {

using namespace identification;

namespace {

const char *const kMDConstraintsSource = "Kelmo.MD_Constraints";
// The column name is also part of the key under which the language versions are kept, so it must
// be the same in Gravar, Load and Borrar.
const QString kUseLimitation = QStringLiteral("USELIMITATION");

} // namespace

// The sub-class starts as an empty legal one and is never null, because setsubClasse refuses null;
// the other methods use it without a check. It is a separate object from legalC_temp.
MD_Constraints::MD_Constraints()
    : useLimitation(std::make_shared<isoVersioIdiomatica>())
    , legalC_temp(std::make_shared<MD_LegalConstraints>())
    , securityC_temp(std::make_shared<MD_SecurityConstraints>())
    , m_subClasse(std::make_shared<MD_LegalConstraints>())
{
}

bool MD_Constraints::setsubClasse(const ConstraintSubClassPtr &subClasse)
{
    if (!subClasse)
        return false;
    m_subClasse = subClasse;
    return true;
}

// Replaces the sub-class with an empty one, so details entered in the previous object are dropped
// from this record.
void MD_Constraints::setsubClasseAsLegalConstraints()
{
    m_subClasse = std::make_shared<MD_LegalConstraints>();
    m_subClasse->Inicialitzar(m_globals);
}

void MD_Constraints::setsubClasseAsSecurityConstraints()
{
    m_subClasse = std::make_shared<MD_SecurityConstraints>();
    m_subClasse->Inicialitzar(m_globals);
}

void MD_Constraints::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    useLimitation->Inicialitzar(var_globals);
    legalC_temp->Inicialitzar(var_globals);
    securityC_temp->Inicialitzar(var_globals);
    // A sub-class that already has a globals object, for example one passed to setsubClasse, keeps
    // it.
    if (!m_subClasse->globals)
        m_subClasse->Inicialitzar(var_globals);
}

bool MD_Constraints::inUse() const
{
    return !useLimitation->getTXT().isEmpty() || m_subClasse->inUse();
}

// Answers the new identifier, or -1 when there was nothing to store; in that case the member id
// keeps its old value.
qint64 MD_Constraints::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = connectionOf(m_globals, kMDConstraintsSource);
    id = m_globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(kUseLimitation, useLimitation->getTXT());
    // A security sub-class that holds nothing answers -1, which is stored as the mark of its
    // kind: it loads again as an empty security sub-class.
    const qint64 subClassId = m_subClasse->Gravar();
    // Just one of the two link columns is filled, and Load relies on that to recognise the kind.
    if (m_subClasse->getType() == QLatin1String(ConstraintSubClass::Security))
        builder.AddColumn(QStringLiteral("SECCONSTS_ID"), subClassId);
    else
        builder.AddColumn(QStringLiteral("LEGCONSTS_ID"), subClassId);
    builder.execute(db);
    useLimitation->GravarTXTIdiomes(QString::fromLatin1(Table), id, kUseLimitation);
    return id;
}

void MD_Constraints::Load(qint64 consts_id)
{
    platform::Cursor row = connectionOf(m_globals, kMDConstraintsSource)
                               .query(QStringLiteral("SELECT * FROM MD_CONSTRAINTS WHERE ID = ?"), {consts_id});
    if (row.next()) {
        id = consts_id;
        useLimitation->setTXT(row.value(kUseLimitation).toString());
        const qint64 legal = readers::storedId(row.value(QStringLiteral("LEGCONSTS_ID")));
        const qint64 security = readers::storedId(row.value(QStringLiteral("SECCONSTS_ID")));
        // An identifier of 0 means no link. A security link of -1 is not 0, so with no legal link
        // it takes the second branch and creates a security sub-class. The legal link is tested
        // first and wins if both are present.
        if (legal != 0) {
            setsubClasseAsLegalConstraints();
            m_subClasse->Load(legal);
        } else if (security != 0) {
            setsubClasseAsSecurityConstraints();
            m_subClasse->Load(security);
        } else {
            // By this point the identifier and the use limitation have already been taken from the
            // row, so the object is partly loaded when the error leaves.
            throw platform::RuntimeError(
                ErrorNoSubClass, QStringLiteral("md_constraints"), QStringLiteral("NO ES NI LEGAL NI SECURITY!!! "));
        }
    }
    useLimitation->LoadTXTIdiomes(QString::fromLatin1(Table), id, kUseLimitation);
}

bool MD_Constraints::Validar(bool isMetadataConstraints) const
{
    if (!inUse())
        return true;
    // The use limitation has no rule of its own here; the result is that of the sub-class, which
    // also receives the flag.
    return m_subClasse->Validar(isMetadataConstraints);
}

// Acts on the identifier and sub-class now in memory, so the record should be loaded first; a
// sub-class swapped in after loading would be asked to delete itself in place of the stored one.
void MD_Constraints::Borrar()
{
    connectionOf(m_globals, kMDConstraintsSource).execute(QStringLiteral("DELETE FROM MD_CONSTRAINTS WHERE ID = ?"), {id});
    useLimitation->Borrar(QString::fromLatin1(Table), id, kUseLimitation);
    m_subClasse->Borrar();
}

void MD_Constraints::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement outer = xml::newElement(pare, tagName);
    const bool security = m_subClasse->getType() == QLatin1String(ConstraintSubClass::Security);
    platform::XmlElement kind = xml::addEmptyElement(
        outer, security ? QStringLiteral("MD_SecurityConstraints") : QStringLiteral("MD_LegalConstraints"));
    // The use limitation goes in before the sub-class adds its elements, as ISO 19139 fixes their
    // order.
    xml::addCharacterString(kind, QStringLiteral("useLimitation"), useLimitation->getTXTforXML());
    m_subClasse->fillXMLElement(kind);
    xml::appendElement(pare, outer);
}

bool MD_Constraints::setuseLimitation(const QString &str)
{
    Q_UNUSED(str)
    return false;
}

} // namespace kelmo
