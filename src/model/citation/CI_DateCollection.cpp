/*
 * Validates, stores, loads and writes the dates of one citation. The work on a single date is left
 * to CI_Date, while the list supplies the globals object and the citation's ID. An empty list
 * fails validation but can still be written to XML, with a placeholder in place of the missing
 * date.
 */
#include "CI_DateCollection.h"

#include "core/Readers.h"
#include "core/RootGlobals.h"
#include "core/UnknownDate.h"
#include "core/xml.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

using platform::RuntimeError;

namespace {

// Identifier looked up in the date type list for the placeholder; the list must contain it, or
// writing an empty collection throws.
constexpr qint64 kPlaceholderDateType = 1;

} // namespace

bool CI_DateCollection::Validar(bool isMsgBox, const QString &const_del_camp) const
{
    if (m_items.isEmpty()) {
        m_globals->Errors->generarErrorValidacio(QStringLiteral("CITATION_2"), const_del_camp, isMsgBox);
        return false;
    }
    for (const DatePtr &date : m_items) {
        if (!date->Validar(isMsgBox, const_del_camp))
            return false;
    }
    return true;
}

void CI_DateCollection::Gravar(qint64 ID_FK)
{
    for (const DatePtr &date : std::as_const(m_items)) {
        // CI_Date::Gravar takes its new ID and its connection from the date's own globals, and a
        // cloned date starts without any, so they are handed over just before the insert.
        date->Inicialitzar(m_globals);
        date->Gravar(ID_FK);
    }
}

void CI_DateCollection::Load(qint64 CITATION_ID)
{
    platform::Cursor rows = m_globals->conn->query(
        QStringLiteral("SELECT ID FROM CI_DATE WHERE CITATION_ID = ? ORDER BY ID"), {CITATION_ID});
    while (rows.next()) {
        auto date = std::make_shared<CI_Date>();
        // The date joins the list before it is loaded, because CI_Date::Load queries through the
        // date's own globals object.
        Add(date);
        date->Load(readers::storedId(rows.value(0)));
    }
}

void CI_DateCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!m_items.isEmpty()) {
        for (const DatePtr &date : m_items)
            writeDate(pare, tagName, date->var_date, *date->dateType);
        return;
    }
    // The lookup uses the root globals object instead of m_globals, so this branch does not depend
    // on Inicialitzar having been called.
    const CodeElementPtr creation = objecteArrelGlobals()->dateTypeCode->getbyId(kPlaceholderDateType);
    if (!creation)
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("Kelmo.CI_DateCollection"),
            QStringLiteral("The date type %1 is missing: a citation without dates cannot be written")
                .arg(kPlaceholderDateType));
    writeDate(pare, tagName, unknownDate(), *creation->Clone());
}

void CI_DateCollection::writeDate(
    const platform::XmlElement &pare, const QString &tagName, const QDate &date, const isoCodeListElement &dateType)
{
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement ciDate = xml::newElement(property, QStringLiteral("CI_Date"));
    xml::addDate(ciDate, QStringLiteral("date"), date);
    dateType.fillXMLElement(ciDate, QStringLiteral("dateType"), QStringLiteral("CI_DateTypeCode"));
    xml::appendElement(property, ciDate);
    xml::appendElement(pare, property);
}

std::shared_ptr<CI_DateCollection> CI_DateCollection::Clone() const
{
    auto copy = std::make_shared<CI_DateCollection>();
    // The copy receives its globals before the dates are added, as the cloned dates carry none
    // themselves.
    copy->Inicialitzar(m_globals);
    for (const DatePtr &date : m_items)
        copy->Add(date->Clone());
    return copy;
}

} // namespace kelmo
