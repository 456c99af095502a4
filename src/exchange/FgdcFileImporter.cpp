#include "FgdcFileImporter.h"

#include "Funcions_Importacio_MetadadesXML_FGDC.h"
#include "Funcions_Importacio_MetadadesXML_shared.h"
#include "core/LanguageTexts.h"
#include "core/RvLog.h"
#include "core/isoTractamentErrorsValidacio.h"
#include "model/citation/ModelSupport.h"
#include "model/record/EditContext.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "platform/XmlDocument.h"

#include <QMdiArea>
#include <QWidget>

namespace kelmo {

namespace Fgdc = Funcions_Importacio_MetadadesXML_FGDC;
namespace Shared = Funcions_Importacio_MetadadesXML_shared;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::RuntimeError;

namespace {

// The document of the file, or the reason why the file is no XML document.
std::optional<platform::XmlDocument> readDocument(const QString &path, QString &reason)
{
    try {
        // No network access, no DTD loading, no document that declares entities; read in pieces.
        return platform::XmlDocument::parseFile(path);
    } catch (const RuntimeError &e) {
        reason = e.description();
        return std::nullopt;
    }
}

bool isFgdc(xmlNodePtr document)
{
    return Shared::existeixNode(document, QStringLiteral("//metadata"))
        && Shared::existeixNode(document, Fgdc::rutesImportacio(QStringLiteral("descript_abstract")))
        && Shared::existeixNode(document, Fgdc::rutesImportacio(QStringLiteral("citation")));
}

QString failedRules(const GlobalsPtr &globals)
{
    QString result = uiText("MB059") + QStringLiteral("\r\n");
    const TreeNodesPtr entries = globals->Errors->getTreeNodes();
    // Only what refuses the record: a note does not.
    for (int i = 1; entries && i <= entries->Count(); ++i) {
        if (!entries->Item(i).isNote)
            result += QStringLiteral("\r\n\t") + entries->Item(i).textError;
    }
    return result;
}

} // namespace

QString Fgdc::ImportarXML(const GlobalsPtr &globals, const QString &path, QMdiArea *area, QWidget *importDialog)
{
    try {
        QString reason;
        const std::optional<platform::XmlDocument> parsed = readDocument(path, reason);
        if (!parsed) {
            platform::dialogs().message(
                uiText("ImportarXML.errorObrint") + QLatin1Char(' ') + path + QStringLiteral("\r\n") + reason,
                MessageIcon::Warning);
            // A file that could not be read is a file that was not imported.
            return reason;
        }
        const auto document = reinterpret_cast<xmlNodePtr>(parsed->doc());
        if (!isFgdc(document))
            return uiText("frm_ImportacioMD.noEsFGDC");

        platform::Database &db = model::connectionOf(globals, QStringLiteral("ImportarXML"));
        const model::ImportWritePermission permission(db);
        // One file, one transaction: the thesauri, keywords and contacts the record names and the
        // metaset itself are stored together or not at all.
        platform::Transaction transaction(db);
        Shared::KeywordMatches keywords;
        auto context = std::make_unique<EditContext>(globals);
        md_metadata &record = context->NouDataset();
        if (const QString failure = ImportarDocumentFGDC(record, document); !failure.isEmpty())
            return failure;
        Shared::ResoldreContactes(record);
        if (record.Validar()) {
            record.Gravar(0, false, true);
            transaction.commit();
            record.saveCommitted();
            return QString();
        }
        const MessageAnswer answer
            = platform::dialogs().message(path + QStringLiteral("\r\n") + uiText("frm_ImportacioMD.preguntaEditarMD"),
                MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
        if (answer != MessageAnswer::Yes)
            return failedRules(context->globals());
        // The editor's record names these entries: they stay, the metaset is saved from the editor.
        transaction.commit();
        ObrirMetasetEditor(area, std::move(context), importDialog);
    } catch (const std::exception &e) {
        const RuntimeError error = [&] {
            if (const auto *runtime = dynamic_cast<const RuntimeError *>(&e))
                return *runtime;
            return RuntimeError(0, QStringLiteral("Kelmo"), QString::fromLocal8Bit(e.what()));
        }();
        logErrors().append(
            QStringLiteral("ImportarXML"), error.source(), QString::number(error.number()), error.description(), true);
        return error.description();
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
