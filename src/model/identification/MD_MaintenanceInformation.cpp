/*
 * Keeps how often a resource is maintained: a frequency code, a frequency in the user's own words,
 * the next update date and a note in several languages. If one of them is given the information is
 * in use; otherwise nothing is saved, checked or exported. Main values go into one row, and the
 * note's translations are stored separately under that row's identifier. The user's own frequency
 * is accepted as free text, and only the export decides whether it can be written as a duration.
 */
#include "MD_MaintenanceInformation.h"

#include "IdentificationSupport.h"
#include "core/Readers.h"
#include "core/RvLog.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"

namespace kelmo {

using namespace identification;

namespace {

const char *const kMDMaintenanceInformationSource = "Kelmo.MD_MaintenanceInformation";
// Names the column of the row and also the key under which the note's translations are saved,
// loaded and deleted.
const QString kNote = QStringLiteral("MAINTENANCENOTE");
const QString kUserDefined = QStringLiteral("USERDEFINEDMAINTENANCEFREQUENC");

} // namespace

// "P6M", "PT12H", "P1DT6H" and "-P1D" match. "P" and "PT" fail because a digit has to follow,
// "P1DT" because nothing comes after the T, and "P2W" because XML Schema has no weeks. The T also
// tells months from minutes: "P1M" is a month, "PT1M" a minute.
bool MD_MaintenanceInformation::isDuration(const QString &text)
{
    // An ISO 8601 duration as XML Schema reads it: at least one part, and a time part after "T".
    static const QRegularExpression duration(QStringLiteral(
        "^-?P(?=[0-9]|T[0-9])([0-9]+Y)?([0-9]+M)?([0-9]+D)?(T(?=[0-9])([0-9]+H)?([0-9]+M)?([0-9]+(\\.[0-9]+)?S)?)?$"));
    return duration.match(text.trimmed()).hasMatch();
}

// The frequency and the note exist from the start, so an object that has not been loaded can
// already be asked whether it is in use.
MD_MaintenanceInformation::MD_MaintenanceInformation()
    : maintenanceAndUpdateFrequency(std::make_shared<isoCodeListElement>())
    , maintenanceNote(std::make_shared<isoVersioIdiomatica>())
{
}

void MD_MaintenanceInformation::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    maintenanceNote->Inicialitzar(var_globals);
}

bool MD_MaintenanceInformation::inUse() const
{
    // An identifier of -1 stands for no frequency chosen.
    return codeIdOf(maintenanceAndUpdateFrequency) != -1 || !userDefinedMaintenanceFrequency.isEmpty()
        || !maintenanceNote->getTXT().isEmpty() || dateOfNextUpdate.isValid();
}

qint64 MD_MaintenanceInformation::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = connectionOf(m_globals, kMDMaintenanceInformationSource);
    // The identifier held is overwritten, so saving loaded information inserts a new row.
    id = m_globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("MAINTFREQC_ID"), codeIdOf(maintenanceAndUpdateFrequency));
    builder.AddColumn(kUserDefined, userDefinedMaintenanceFrequency);
    builder.AddColumn(QStringLiteral("DATEOFNEXTUPDATE"), dateOfNextUpdate);
    builder.AddColumn(kNote, maintenanceNote->getTXT());
    builder.execute(db);
    // The translations are stored under the new identifier, so they come after the line that
    // assigns it.
    maintenanceNote->GravarTXTIdiomes(QString::fromLatin1(Table), id, kNote);
    return id;
}

void MD_MaintenanceInformation::Load(qint64 maintInfo_id)
{
    platform::Cursor row
        = connectionOf(m_globals, kMDMaintenanceInformationSource)
              .query(QStringLiteral("SELECT * FROM MD_MAINTENANCEINFORMATION WHERE ID = ?"), {maintInfo_id});
    if (row.next()) {
        id = maintInfo_id;
        dateOfNextUpdate = readers::storedDate(row.value(QStringLiteral("DATEOFNEXTUPDATE")));
        maintenanceNote->setTXT(row.value(kNote).toString());
        userDefinedMaintenanceFrequency = row.value(kUserDefined).toString();
        const std::optional<qint64> code = readers::storedInteger(row.value(QStringLiteral("MAINTFREQC_ID")));
        // A missing code, or one the list does not know, gives a fresh element, so that an earlier
        // choice does not survive the load.
        CodeElementPtr chosen = code ? m_globals->maintenanceFrequencyCode->getbyId(*code) : nullptr;
        maintenanceAndUpdateFrequency = chosen ? chosen : std::make_shared<isoCodeListElement>();
    }
    maintenanceNote->LoadTXTIdiomes(QString::fromLatin1(Table), id, kNote);
}

bool MD_MaintenanceInformation::Validar(bool isMetadataMaintenance) const
{
    // Once anything is given, the code is required: a note alone fails, and so does a frequency of
    // the user's own such as "P6M", which does not replace the code. Information that is wholly
    // empty passes.
    if (!inUse() || codeIdOf(maintenanceAndUpdateFrequency) != -1)
        return true;
    m_globals->Errors->generarErrorValidacio(QStringLiteral("MAINTENANCEINFORMATION_1"),
        isMetadataMaintenance ? m_globals->CC->CT_MET_MAINTENANCE_FREQUENCY
                              : m_globals->CC->CT_IDENT_MAINTENANCE_FREQUENCY,
        false);
    return false;
}

void MD_MaintenanceInformation::Borrar()
{
    // The translations are not part of this row, so they need the separate call that follows.
    connectionOf(m_globals, kMDMaintenanceInformationSource)
        .execute(QStringLiteral("DELETE FROM MD_MAINTENANCEINFORMATION WHERE ID = ?"), {id});
    maintenanceNote->Borrar(QString::fromLatin1(Table), id, kNote);
}

void MD_MaintenanceInformation::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement outer = xml::newElement(pare, tagName);
    platform::XmlElement info = xml::addEmptyElement(outer, QStringLiteral("MD_MaintenanceInformation"));
    // The member is public and may have been set to null, so it is tested before use.
    if (maintenanceAndUpdateFrequency)
        maintenanceAndUpdateFrequency->fillXMLElement(
            info, QStringLiteral("maintenanceAndUpdateFrequency"), QStringLiteral("MD_MaintenanceFrequencyCode"));
    if (dateOfNextUpdate.isValid())
        xml::addDate(info, QStringLiteral("dateOfNextUpdate"), dateOfNextUpdate);
    // The document takes a frequency of the user's own only as a duration; any other text would
    // make it invalid, so it travels as a further note instead.
    const bool duration = isDuration(userDefinedMaintenanceFrequency);
    // The value is written without the surrounding blanks, as isDuration ignored them when
    // matching: " P6M " goes out as "P6M".
    if (duration)
        xml::addTypedValue(info, QStringLiteral("userDefinedMaintenanceFrequency"),
            QStringLiteral("gts:TM_PeriodDuration"), userDefinedMaintenanceFrequency.trimmed());
    xml::addCharacterString(info, QStringLiteral("maintenanceNote"), maintenanceNote->getTXTforXML());
    // An empty text is no duration either, so it is excluded here; otherwise an empty note and a
    // log entry would be written. "every spring" becomes a second maintenanceNote after the
    // regular one, which the schema allows because that element may be repeated.
    if (!duration && !userDefinedMaintenanceFrequency.isEmpty()) {
        xml::addCharacterString(info, QStringLiteral("maintenanceNote"), userDefinedMaintenanceFrequency);
        logErrors().append(QStringLiteral("MD_MaintenanceInformation.fillXMLElement()"), QString::fromLatin1(kMDMaintenanceInformationSource),
            QString(),
            QStringLiteral("The maintenance frequency '%1' (%2) is no ISO 8601 duration: it is written as a "
                           "maintenance note")
                .arg(userDefinedMaintenanceFrequency, tagName),
            false);
    }
    // The outer element joins the document last, when its content is complete.
    xml::appendElement(pare, outer);
}

bool MD_MaintenanceInformation::setdateOfNextUpdate(const QString &str)
{
    // The date member is passed along for the reader to fill, and its answer goes back to the
    // caller unchanged.
    return readers::typedDate(str, dateOfNextUpdate);
}

// Refused text gives false and keeps the earlier value. Text that is no duration is still
// accepted, since fillXMLElement has a place for it.
bool MD_MaintenanceInformation::setuserDefinedMaintenanceFrequency(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    userDefinedMaintenanceFrequency = *text;
    return true;
}

bool MD_MaintenanceInformation::setmaintenanceNote(const QString &str)
{
    Q_UNUSED(str)
    return false;
}

} // namespace kelmo
