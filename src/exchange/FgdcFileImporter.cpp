#include "FgdcFileImporter.h"

#include "Funcions_Importacio_MetadadesXML_FGDC.h"
#include "Funcions_Importacio_MetadadesXML_shared.h"
#include "RecordParties.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "core/isoString.h"
#include "core/isoTractamentErrorsValidacio.h"
#include "model/citation/CI_Address.h"
#include "model/citation/CI_Contact.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/citation/CI_Telephone.h"
#include "model/citation/ModelSupport.h"
#include "model/identification/MD_Distributor.h"
#include "model/identification/MD_DistributorCollection.h"
#include "model/quality/LI_Lineage.h"
#include "model/quality/LI_ProcessStep.h"
#include "model/quality/LI_ProcessStepCollection.h"
#include "model/quality/dq_dataquality.h"
#include "model/record/EditContext.h"
#include "model/record/MD_Identification.h"
#include "model/record/md_metadata.h"
#include "platform/DatabaseFile.h"
#include "platform/Dialogs.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"
#include "platform/XmlDocument.h"

#include <QIODevice>
#include <QMdiArea>
#include <QPair>
#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>

namespace kelmo {

namespace Fgdc = Funcions_Importacio_MetadadesXML_FGDC;
namespace Shared = Funcions_Importacio_MetadadesXML_shared;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::RuntimeError;

namespace {

// At most this many characters of a detail that the program did not write itself.
constexpr qsizetype kDetailLength = 200;

QString detail(const QString &text)
{
    return text.size() > kDetailLength ? text.left(kDetailLength) + QStringLiteral("...") : text;
}

// The document of the file, or the reason why the file is no XML document: the program's own
// words whole, the path they name shortened only in its middle, and what the parser found cut.
std::optional<platform::XmlDocument> readDocument(const QString &path, QString &reason)
{
    const QString named = shownPath(path);
    // Found once, refused in words, and read through what was found.
    const platform::FoundFile found(path);
    if (const QString refusal = foundFileRefusal(found, named); !refusal.isEmpty()) {
        reason = refusal;
        return std::nullopt;
    }
    platform::FileRefusal why = platform::FileRefusal::None;
    const std::unique_ptr<QIODevice> file = found.openToSize(Fgdc::kLargestRecord, &why);
    if (!file) {
        reason = why == platform::FileRefusal::TooLarge
            ? messageText("imp.registreMassaGran").arg(named).arg(Fgdc::kLargestRecord >> 20)
            : fileRefusalText(why, named);
        return std::nullopt;
    }
    try {
        // No network access, no DTD loading, no document that declares entities; read in pieces.
        return platform::XmlDocument::parse(*file);
    } catch (const RuntimeError &e) {
        // The program's own refusal in the user's words; what the parser found as it said it.
        if (e.number() == platform::ErrorNumber::XmlEntitiesRefused)
            reason = messageText("imp.entitats");
        else if (e.number() == platform::ErrorNumber::OpenDatabaseFile)
            reason = openDatabaseFileRefusal(path);
        else
            reason = detail(e.description());
        return std::nullopt;
    }
}

bool isFgdc(xmlNodePtr document)
{
    return Shared::existeixNode(document, QStringLiteral("//metadata"))
        && Shared::existeixNode(document, Fgdc::rutesImportacio(QStringLiteral("descript_abstract")))
        && Shared::existeixNode(document, Fgdc::rutesImportacio(QStringLiteral("citation")));
}

// The parties a refusal can name by their place in the record, in the order validation tells them:
// the metadata contact, each point of contact, each process step's processor and each distributor.
QList<QPair<const CI_ResponsibleParty *, QString>> placedParties(const md_metadata &record)
{
    QList<QPair<const CI_ResponsibleParty *, QString>> placed;
    if (record.contact)
        placed.append({record.contact.get(), messageText("val.contacteMetadades")});
    for (const IdentificationPtr &identification : record.identificationInfo->items()) {
        const auto &contacts = identification->pointOfContact->items();
        for (qsizetype i = 0; i < contacts.size(); ++i)
            placed.append({contacts[i].get(), messageText("val.puntContacte").arg(i + 1)});
    }
    for (const DataQualityPtr &quality : record.dataQualityInfo->items()) {
        const auto &steps = quality->lineage->processStep->items();
        for (qsizetype i = 0; i < steps.size(); ++i)
            placed.append({steps[i]->processor.get(),
                messageText("val.pasProces").arg(i + 1) + QStringLiteral(", ") + messageText("val.processador")});
    }
    if (record.distributionInfo && record.distributionInfo->distributor) {
        const auto &distributors = record.distributionInfo->distributor->items();
        for (qsizetype i = 0; i < distributors.size(); ++i)
            placed.append({distributors[i]->distributorContact.get(), messageText("val.distribuidor").arg(i + 1)});
    }
    return placed;
}

// The contacts that give details but no name, organisation or position, each by its place.
QStringList unnamedContacts(md_metadata &record)
{
    QStringList reasons;
    QSet<const CI_ResponsibleParty *> named;
    for (const auto &[party, place] : placedParties(record)) {
        named.insert(party);
        if (party && hasDetailsButNoName(*party))
            reasons << place + QStringLiteral(": ") + messageText("imp.contacteSenseNom");
    }
    // Any other party (a cited one) by the rule alone.
    forEachParty(record, [&reasons, &named](CI_ResponsibleParty &party) {
        if (!named.contains(&party) && hasDetailsButNoName(party))
            reasons << messageText("imp.contacteSenseNom");
    });
    return reasons;
}

QString failedRules(const GlobalsPtr &globals, const QStringList &unnamed, const Fgdc::UnknownValues &unknown)
{
    // Each reason is told once, however often the file gives its cause: a value no list knows given
    // twice is quoted once.
    QStringList told;
    const auto tell = [&told](const QString &reason) {
        if (!told.contains(reason))
            told << reason;
    };
    const TreeNodesPtr entries = globals->Errors->getTreeNodes();
    // Only what refuses the record: a note does not. Each rule is told with the element it failed in,
    // where the record has several of its kind (sources, process steps, contacts); a value the file
    // gives but no list knows is quoted in place of the rule's "missing".
    for (int i = 1; entries && i <= entries->Count(); ++i) {
        const isoTreeNode &entry = entries->Item(i);
        if (entry.isNote)
            continue;
        QStringList reasons = unknown.reasons(entry.campIndex);
        if (reasons.isEmpty())
            reasons << entry.textError;
        for (const QString &reason : std::as_const(reasons))
            tell(entry.place.isEmpty() ? reason : entry.place + QStringLiteral(": ") + reason);
    }
    for (const QString &reason : unnamed)
        tell(reason);
    QString result = uiText("MB059") + QStringLiteral("\r\n");
    for (const QString &reason : std::as_const(told))
        result += QStringLiteral("\r\n\t") + reason;
    return result;
}

// The record mapped from the document, its keywords, thesauri and contacts found in the database
// or added to it inside the caller's transaction (with bringNew, the contacts, thesauri and
// keywords the database lacks are brought by the record, for its save to store); an empty context
// with the reason when the document could not be mapped.
std::unique_ptr<EditContext> mapRecord(
    const GlobalsPtr &globals, xmlNodePtr document, QString &failure, bool bringNew = false)
{
    // The run's index when there is one, otherwise one for this file.
    std::optional<Shared::KeywordMatches> keywords;
    if (!Shared::KeywordMatches::current())
        keywords.emplace();
    auto context = std::make_unique<EditContext>(globals);
    md_metadata &record = context->NouDataset();
    std::optional<Shared::KeywordsBrought> brought;
    if (bringNew)
        brought.emplace(record);
    if (const QString mapping = Fgdc::ImportarDocumentFGDC(record, document); !mapping.isEmpty()) {
        failure = messageText("imp.noMapejat") + QStringLiteral("\r\n") + detail(mapping);
        return nullptr;
    }
    Shared::ResoldreContactes(record, bringNew);
    return context;
}

} // namespace

QString Fgdc::ImportarXML(const GlobalsPtr &globals, const QString &path, QMdiArea *area, QWidget *importDialog)
{
    std::unique_ptr<EditContext> context;
    try {
        QString reason;
        const std::optional<platform::XmlDocument> parsed = readDocument(path, reason);
        // One text for the one box the caller shows: why, in the user's words, then what the
        // parser found and where.
        if (!parsed)
            return uiText("ImportarXML.errorObrint") + QStringLiteral("\r\n") + reason;
        const auto document = reinterpret_cast<xmlNodePtr>(parsed->doc());
        if (!isFgdc(document))
            return uiText("frm_ImportacioMD.noEsFGDC");

        platform::Database &db = model::connectionOf(globals, QStringLiteral("ImportarXML"));
        const model::ImportWritePermission permission(db);
        QStringList unnamed;
        // The values the file gives that no list knows, for the refusal to quote.
        const Fgdc::UnknownValues unknown;
        {
            // One file, one transaction: the thesauri, keywords and contacts the record names and
            // the metaset itself are stored together or not at all.
            platform::Transaction transaction(db);
            DirectoryAdditions additions;
            QString failure;
            context = mapRecord(globals, document, failure);
            if (!context)
                return failure;
            md_metadata &record = *context->dataset;
            unnamed = unnamedContacts(record);
            // Validated even with unnamed contacts, so that every reason is told at once.
            const bool valid = record.Validar();
            if (valid && unnamed.isEmpty()) {
                record.Gravar(0, false, true);
                transaction.commit();
                additions.commit();
                record.saveCommitted();
                return QString();
            }
            // Rolled back here: nothing is held while the question waits for the user.
        }
        const MessageAnswer answer
            = platform::dialogs().message(path + QStringLiteral("\r\n") + uiText("frm_ImportacioMD.preguntaEditarMD"),
                MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
        if (answer != MessageAnswer::Yes)
            return failedRules(context->globals(), unnamed, unknown);
        {
            // Mapped again, writing nothing: the record's new directory entries, thesauri and
            // keywords wait in it for the editor's save, so that a record left unsaved leaves the
            // database as it was.
            platform::Transaction transaction(db);
            DirectoryAdditions additions;
            QString failure;
            context = mapRecord(globals, document, failure, true);
            if (!context)
                return failure;
            transaction.commit();
            additions.commit();
        }
        ObrirMetasetEditor(area, std::move(context), importDialog);
    } catch (const std::exception &e) {
        // A busy or read-only database stops the whole run: the caller tells it once.
        if (isDatabaseRefusal(e))
            throw;
        const RuntimeError error = [&] {
            if (const auto *runtime = dynamic_cast<const RuntimeError *>(&e))
                return *runtime;
            return RuntimeError(0, QStringLiteral("Kelmo"), QString::fromLocal8Bit(e.what()));
        }();
        // What went wrong inside is for the log; the user reads that the file was not imported.
        logErrors().append(
            QStringLiteral("ImportarXML"), error.source(), QString::number(error.number()), error.description(), false);
        return messageText("imp.errorInesperat");
    }
    throw RuntimeError(FgdcImporter::ErrorEditorRequested, QStringLiteral("UnloadImportForm"),
        QStringLiteral("Peticio de descarrega del formulari"));
}

FgdcFileImporter::FgdcFileImporter(GlobalsPtr globals, QMdiArea *area)
    : m_globals(std::move(globals))
    , m_area(area)
{
}

bool FgdcFileImporter::CarregarImportINI()
{
    return Fgdc::CarregarFitxerImportacio();
}

QString FgdcFileImporter::ImportarXML(const QString &path)
{
    return Fgdc::ImportarXML(m_globals, path, m_area, m_dialog);
}

} // namespace kelmo
