#include "Commands.h"
#include "EditorView.h"
#include "Identification.h"
#include "OnlineResource.h"
#include "core/ErrorTrap.h"
#include "core/TravellerObject.h"
#include "dialogs/frm_CI_Citation.h"
#include "dialogs/frm_CI_ResponsibleParty.h"
#include "dialogs/frm_MD_Keywords.h"
#include "editor/frm_MD_Metadata.h"
#include "map/frm_map.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/md_metadata.h"
#include "platform/widgets/ShownFromStart.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>

namespace kelmo {

using binding::need;

namespace {

// Lets the user choose a party in the contact directory, starting on `current`. Answers the party
// chosen, or null when the directory was closed without a choice. On a secondary connection the
// directory offers choosing only.
ResponsiblePartyPtr chooseParty(frm_MD_Metadata &editor, const ResponsiblePartyPtr &current)
{
    TravellerObject holder;
    if (current)
        holder.setObject(current);
    frm_CI_ResponsibleParty directory(&editor, editor.context().globals());
    if (!directory.Form_Inicialitza(holder, true, !editor.context().globals()->connexioSecundaria))
        return nullptr;
    // Only a choice accepts the directory; any other close leaves the holder as it was given.
    if (directory.exec() != QDialog::Accepted)
        return nullptr;
    return holder.getObject<CI_ResponsibleParty>();
}

void b_Met_ContactDetail_Click(frm_MD_Metadata &editor)
{
    md_metadata &record = *editor.context().dataset;
    if (const ResponsiblePartyPtr chosen = chooseParty(editor, record.contact)) {
        record.contact = chosen;
        platform::showFromStart(need<QLineEdit>(editor, QStringLiteral("txt_Met_Contact")), chosen->getDescription());
    }
}

// The extension resource is dropped whole: a new, empty one takes its place.
void dropExtensionResource(frm_MD_Metadata &editor)
{
    md_metadata &record = *editor.context().dataset;
    auto empty = std::make_shared<CI_OnlineResource>();
    empty->Inicialitzar(editor.context().globals());
    record.metadataExtensionInformation_OnLineResource = empty;
    need<QLineEdit>(editor, QStringLiteral("txt_InfoExtesa_Online")).clear();
}

// The dialog edits the record's resource in place; one left without a linkage is dropped whole.
void editExtensionResource(frm_MD_Metadata &editor)
{
    md_metadata &record = *editor.context().dataset;
    auto unused = std::make_shared<CI_OnlineResourceCollection>();
    unused->Inicialitzar(editor.context().globals());
    Funcions_Distribution::DAddOnlineResource(editor, unused, record.metadataExtensionInformation_OnLineResource);
    if (record.metadataExtensionInformation_OnLineResource->LINKAGE.isEmpty())
        dropExtensionResource(editor);
    need<QLineEdit>(editor, QStringLiteral("txt_InfoExtesa_Online"))
        .setText(record.metadataExtensionInformation_OnLineResource->LINKAGE);
}

void bt_Met_Extension_Click(frm_MD_Metadata &editor, int index)
{
    const QByteArray where = QByteArrayLiteral("frm_MD_Metadata.bt_Met_Extension_Click(index=")
        + QByteArray::number(index) + QByteArrayLiteral(")");
    trapErrors(where.constData(), [&] {
        if (index == 0)
            editExtensionResource(editor);
        else
            dropExtensionResource(editor);
    });
}

// The citation dialog edits the citation in place; the box shows it as it is left.
void editCitation(frm_MD_Metadata &editor, const CitationPtr &citation, const QString &box)
{
    frm_CI_Citation dialog(&editor);
    dialog.Form_Inicialitza(citation, true,
        [&editor] { return need<QComboBox>(editor, QStringLiteral("combo_HierarchyLevel")).currentText(); });
    dialog.exec();
    platform::showFromStart(need<QLineEdit>(editor, box), citation->getDescription());
}

void bt_Keywords_Click(frm_MD_Metadata &editor, int index)
{
    frm_MD_Keywords picker(&editor);
    picker.Form_Inicialitza(index);
    picker.exec();
    Funcions_Identification::refreshKeywordCounts(
        editor, QStringLiteral("frm_MD_Metadata.bt_Keywords: Tipus Keyword Desconegut: >"));
}

void cmd_ConversorCoordenades_Click(frm_MD_Metadata &editor)
{
    // The map window runs beside the editor and writes the box it is given back into these four
    // boxes; it lives no longer than the editor that owns it.
    map::frm_map &window = map::frm_map::Form(&editor);
    window.Form_Inicialitza(&need<QLineEdit>(editor, QStringLiteral("txt_Id_N")),
        &need<QLineEdit>(editor, QStringLiteral("txt_Id_S")), &need<QLineEdit>(editor, QStringLiteral("txt_Id_E")),
        &need<QLineEdit>(editor, QStringLiteral("txt_Id_W")));
    window.show();
    window.raise();
    window.activateWindow();
}

void onClick(frm_MD_Metadata &editor, const QString &button, const char *where, std::function<void()> command)
{
    QObject::connect(
        &need<QPushButton>(editor, button), &QPushButton::clicked, &editor, trapped(where, std::move(command)));
}

MD_Identification &identificationOf(frm_MD_Metadata &editor)
{
    // The tab's loader has made the first identification before its buttons can be pressed.
    return *editor.context().dataset->identificationInfo->Item(1);
}

void connectMetadataCommands(frm_MD_Metadata &editor)
{
    // The contact is chosen in the directory and the extension resource edited in its dialog,
    // never typed.
    for (const char *box : {"txt_Met_Contact", "txt_InfoExtesa_Online"})
        need<QLineEdit>(editor, QString::fromLatin1(box)).setReadOnly(true);
    onClick(editor, QStringLiteral("b_Met_ContactDetail"), "frm_MD_Metadata.b_Met_ContactDetail_Click()",
        [&editor] { b_Met_ContactDetail_Click(editor); });
    for (int index = 0; index < 2; ++index) {
        QObject::connect(&need<QPushButton>(editor, QStringLiteral("bt_Met_Extension(%1)").arg(index)),
            &QPushButton::clicked, &editor, [&editor, index] { bt_Met_Extension_Click(editor, index); });
    }
}

void connectIdentificationCommands(frm_MD_Metadata &editor)
{
    // The citations and the point of contact are edited through their dialogs, and the keyword
    // boxes count what the keyword dialog chose: none of them is typed.
    for (const char *box : {"txt_Id_Citation", "txt_AggregateDataSetName", "txt_Id_PointOfContact"})
        need<QLineEdit>(editor, QString::fromLatin1(box)).setReadOnly(true);
    for (QLineEdit *count : binding::needArray<QLineEdit>(editor, QStringLiteral("txt_key"), 5))
        count->setReadOnly(true);
    onClick(editor, QStringLiteral("b_Id_CitationDetail"), "frm_MD_Metadata.b_Id_CitationDetail_Click()",
        [&editor] { editCitation(editor, identificationOf(editor).citation, QStringLiteral("txt_Id_Citation")); });
    onClick(
        editor, QStringLiteral("b_Id_Agg_DataSet_Name"), "frm_MD_Metadata.b_Id_Agg_DataSet_Name_Click()", [&editor] {
            editCitation(editor, identificationOf(editor).dataid->aggregateDataSetName,
                QStringLiteral("txt_AggregateDataSetName"));
        });
    onClick(editor, QStringLiteral("b_Id_OpenContactDetail"), "frm_MD_Metadata.b_Id_OpenContactDetail_Click()",
        [&editor] { Funcions_Identification::IdOpenContactClick(editor); });
    onClick(editor, QStringLiteral("cmd_ConversorCoordenades"), "frm_MD_Metadata.cmd_ConversorCoordenades_Click()",
        [&editor] { cmd_ConversorCoordenades_Click(editor); });
    for (int index = 0; index < 2; ++index) {
        QObject::connect(&need<QRadioButton>(editor, QStringLiteral("optButConstraintType(%1)").arg(index)),
            &QRadioButton::clicked, &editor,
            [&editor, index] { Funcions_Identification::activaTipusRestriccio(index, editor); });
    }
    const QList<QPushButton *> keywordButtons
        = binding::needArray<QPushButton>(editor, QStringLiteral("bt_Keywords"), 5);
    for (int index = 0; index < int(keywordButtons.size()); ++index) {
        QObject::connect(keywordButtons[index], &QPushButton::clicked, &editor,
            trapped("frm_MD_Metadata.bt_Keywords_Click()", [&editor, index] { bt_Keywords_Click(editor, index); }));
    }
}

void connectGraphicOverview(frm_MD_Metadata &editor)
{
    const QList<QPushButton *> buttons = binding::needArray<QPushButton>(editor, QStringLiteral("bt_vistaGrafic"), 3);
    for (int index = 0; index < 2; ++index) {
        QObject::connect(buttons[index], &QPushButton::clicked, &editor,
            [&editor, index] { GraphicOverview::bt_vistaGrafic_Click(editor, index); });
    }
    // Choosing a file and leaving the overview without one, each by its picture.
    const QStyle *style = editor.style();
    buttons[0]->setIcon(style->standardIcon(QStyle::SP_DirOpenIcon));
    buttons[1]->setIcon(style->standardIcon(QStyle::SP_DialogDiscardButton));
    // The third button has no function.
    buttons[2]->setVisible(false);
    buttons[2]->setEnabled(false);
    QObject::connect(&need<QTabWidget>(editor, QStringLiteral("SSTab1")), &QTabWidget::currentChanged, &editor,
        [&editor] { GraphicOverview::SSTab1_Click(editor); });
}

} // namespace

void Funcions_Identification::IdOpenContactClick(frm_MD_Metadata &editor)
{
    trapErrors("Funcions_Identification.IdOpenContactClick()", [&] {
        CI_ResponsiblePartyCollection &contacts = *identificationOf(editor).pointOfContact;
        const ResponsiblePartyPtr first = contacts.Count() > 0 ? contacts.Item(1) : nullptr;
        // The first point of contact chosen again is no change; another party takes its place and
        // the others stay after it.
        if (!contacts.chooseFirst(chooseParty(editor, first)))
            return;
        platform::showFromStart(
            need<QLineEdit>(editor, QStringLiteral("txt_Id_PointOfContact")), contacts.Item(1)->getDescription());
    });
}

// Besides the identification tab's own commands, this connects the metadata tab's contact and
// extension-resource commands.
void Commands::connectIdentification(frm_MD_Metadata &editor)
{
    connectMetadataCommands(editor);
    connectIdentificationCommands(editor);
    connectGraphicOverview(editor);
}

} // namespace kelmo
