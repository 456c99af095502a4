/*
 * Carries the first distributor of the record to the controls of tab 6 and back. LoadDistribution
 * shows its contact and role and its first transfer option, format and order process; DistUpdate
 * reads the controls back, except the contact, the medium and the online list, which the tab's
 * commands change in the model themselves. Both rely on firstOf, which appends an empty entry
 * where one is needed, so after an update the distributor has at least one of each. Whether the
 * version is unknown is remembered between load and update as a property of its box.
 */
#include "Distribution.h"
#include "EditorView.h"
#include "Loader.h"
#include "core/ConstantsControls.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "dialogs/DateField.h"
#include "editor/fields/Fillers.h"
#include "editor/fields/Numbers.h"
#include "editor/frm_MD_Metadata.h"
#include "model/identification/MD_Distribution.h"
#include "model/identification/MD_Format.h"
#include "model/record/md_metadata.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/ShownFromStart.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace kelmo {

using binding::need;

namespace {

// The role a distributor gets when none is set.
constexpr qint64 kDistributorRole = 5;

const isoCodeListElement &metasetLanguage(frm_MD_Metadata &editor)
{
    return *editor.context().globals()->idiomaDelMetaset;
}

// A version nobody knows shows as the word for it, which the user may leave or replace. Whether
// the box stands for the unknown version is its own state: the word it showed, kept on it. The box
// is unknown for as long as it shows that word, whatever the interface language is by then; a
// version typed over it is the version.
constexpr const char *kUnknownShownAs = "kelmoUnknownVersionShownAs";

void showVersion(QLineEdit &box, const MD_Format &format)
{
    const QString text = format.versionUnknown() ? messageText("fmt.versioDesconeguda") : format.version;
    // Setting an invalid QVariant removes a dynamic property in Qt, so a box showing version "2.1"
    // carries no mark and versionOf returns its text.
    box.setProperty(kUnknownShownAs, format.versionUnknown() ? QVariant(text) : QVariant());
    box.setText(text);
}

QString versionOf(const QLineEdit &box)
{
    const QVariant shown = box.property(kUnknownShownAs);
    // The mark must be tested for validity first: an invalid QVariant turns into an empty string,
    // and an empty box without a mark would otherwise match it and be stored as the unknown
    // version.
    return shown.isValid() && box.text() == shown.toString() ? MD_Format::unknownVersion() : box.text();
}

// Calling this can change the record: an empty list gets a new Item. Items count from 1, so
// Item(1) is then the one just added. The caller names Item; List is deduced.
template<class Item, class List> std::shared_ptr<Item> firstOf(List &list)
{
    if (list.Count() == 0)
        list.Add(std::make_shared<Item>());
    return list.Item(1);
}

void showTransferOption(frm_MD_Metadata &editor, const MD_DigitalTransferOptions &option)
{
    need<QLineEdit>(editor, QStringLiteral("txt_D_UnitsOfDistribution")).setText(option.unitsOfDistribution);
    // A size not given leaves the box as it was.
    if (option.transferSize)
        fields::showNumber(need<QLineEdit>(editor, QStringLiteral("txt_D_TransferSize")), option.transferSize);
    need<QLineEdit>(editor, QStringLiteral("txt_D_OffLine"))
        .setText(Funcions_Distribution::offLineText(*option.offLine));
    Funcions_Distribution::fillOnlineList(need<QListWidget>(editor, QStringLiteral("lst_D_OnLine")), *option.onLine);
}

void showFormat(frm_MD_Metadata &editor, const MD_Format &format)
{
    platform::showFromStart(need<QLineEdit>(editor, QStringLiteral("txt_D_Name")), format.name);
    showVersion(need<QLineEdit>(editor, QStringLiteral("txt_D_Version")), format);
    need<QLineEdit>(editor, QStringLiteral("txt_D_Specification")).setText(format.specification);
    need<QLineEdit>(editor, QStringLiteral("txt_D_FileDecompresionTechnique"))
        .setText(format.fileDecompressionTechnique);
}

void showOrderProcess(frm_MD_Metadata &editor, const MD_StandardOrderProcess &process)
{
    need<QLineEdit>(editor, QStringLiteral("txt_D_Fees")).setText(process.fees);
    need<QLineEdit>(editor, QStringLiteral("txt_D_Turnaround")).setText(process.turnaround->getTXT());
    platform::givePlainText(need<QPlainTextEdit>(editor, QStringLiteral("txt_D_OrderingInstructions")),
        process.orderingInstructions->getTXT());
    fields::showDate(need<dialogs::DateField>(editor, QStringLiteral("dpick_D_PlannedAvailableDateTime")),
        process.plannedAvailableDateTime);
}

} // namespace

// Not a plain lookup: a record without a distributor has one from the first call on, even if that
// call only came from loading the tab.
DistributorPtr Funcions_Distribution::firstDistributor(frm_MD_Metadata &editor)
{
    return firstOf<MD_Distributor>(*editor.context().dataset->distributionInfo->distributor);
}

// The pointer returned is to the record's own option, so a change made through it needs no writing
// back.
DigitalTransferOptionsPtr Funcions_Distribution::firstTransferOption(frm_MD_Metadata &editor)
{
    return firstOf<MD_DigitalTransferOptions>(*firstDistributor(editor)->distributorTransferOptions);
}

// The placeholder exists only in the row. LINKAGE stays empty, and DistUpdate does not read the
// list.
QString Funcions_Distribution::onlineRowText(const CI_OnlineResource &resource)
{
    return resource.LINKAGE.isEmpty() ? uiText("frm_MD_Metadata.senseEnllac") : resource.LINKAGE;
}

void Funcions_Distribution::fillOnlineList(QListWidget &list, const CI_OnlineResourceCollection &resources)
{
    // Cleared first because the list is also filled again after an edit; without this each
    // resource would appear twice.
    list.clear();
    for (const OnlineResourcePtr &resource : resources.items())
        list.addItem(onlineRowText(*resource));
}

QString Funcions_Distribution::offLineText(const MD_Medium &medium)
{
    // Two cases lead to the placeholder: a medium without a name object, and one whose name is
    // empty. The null test has to come before the name is read.
    const QString name = medium.name ? medium.name->name : QString();
    return name.isEmpty() ? uiText("frm_MD_Metadata.senseNom") : name;
}

void Loader::LoadDistribution(frm_MD_Metadata &editor)
{
    const GlobalsPtr &globals = editor.context().globals();
    const DistributorPtr distributor = Funcions_Distribution::firstDistributor(editor);
    platform::showFromStart(need<QLineEdit>(editor, QStringLiteral("txt_D_DistributorContact")),
        distributor->distributorContact->getDescription());
    CodeElementPtr role = distributor->distributorContact->role;
    // A missing role and one with id -1 both count as not set and show as kDistributorRole. Only
    // the combo gets that role here; the contact receives it when DistUpdate reads the combo back.
    if (!role || role->id == -1)
        role = globals->rolecode->getbyId(kDistributorRole);
    Inicialitzadors::InicialitzaCombo(need<QComboBox>(editor, QStringLiteral("combo_D_Role")), *globals->rolecode, role,
        true, metasetLanguage(editor));

    if (distributor->distributorTransferOptions->Count() > 0)
        showTransferOption(editor, *distributor->distributorTransferOptions->Item(1));
    // A box left from a record shown before stands for no unknown version of this one.
    need<QLineEdit>(editor, QStringLiteral("txt_D_Version")).setProperty(kUnknownShownAs, QVariant());
    if (distributor->distributorFormat->Count() > 0)
        showFormat(editor, *distributor->distributorFormat->Item(1));
    if (distributor->distributionOrderProcess->Count() > 0) {
        showOrderProcess(editor, *distributor->distributionOrderProcess->Item(1));
    } else {
        // There is nothing to show, but the record gets its empty process already at load. The
        // date control is handed a null QDate, so a planned date from a record shown before is not
        // taken for this one's.
        distributor->distributionOrderProcess->Add(std::make_shared<MD_StandardOrderProcess>());
        fields::showDate(need<dialogs::DateField>(editor, QStringLiteral("dpick_D_PlannedAvailableDateTime")), QDate());
    }
}

void Funcions_Distribution::DistUpdate(frm_MD_Metadata &editor)
{
    const GlobalsPtr &globals = editor.context().globals();
    const DistributorPtr distributor = firstDistributor(editor);
    // The combo may yield no element; the contact then gets an empty one, so its role is not null
    // after an update. The role goes to whatever contact the distributor has now, including one
    // just chosen in the directory.
    CodeElementPtr role = Inicialitzadors::elementOfCombo(
        need<QComboBox>(editor, QStringLiteral("combo_D_Role")), *globals->rolecode, metasetLanguage(editor));
    distributor->distributorContact->role = role ? role : std::make_shared<isoCodeListElement>();

    const DigitalTransferOptionsPtr option = firstTransferOption(editor);
    option->setunitsOfDistribution(need<QLineEdit>(editor, QStringLiteral("txt_D_UnitsOfDistribution")).text());
    // The text goes in through the option's own setter, and the setter's result is passed back to
    // readNumber, which also gets the key of the field concerned.
    fields::readNumber(editor, need<QLineEdit>(editor, QStringLiteral("txt_D_TransferSize")),
        globals->CC->CT_DISTRIBUTION_TRANSFER_SIZE, [&](const QString &text) { return option->settransferSize(text); });

    // A record that had no format gets one here, even when the four boxes are empty.
    const FormatPtr format = firstOf<MD_Format>(*distributor->distributorFormat);
    format->name = need<QLineEdit>(editor, QStringLiteral("txt_D_Name")).text();
    // Taken through versionOf and not straight from the box: the word shown for an unknown version
    // would otherwise be stored as if it were the version, in whatever language the interface had.
    format->version = versionOf(need<QLineEdit>(editor, QStringLiteral("txt_D_Version")));
    format->specification = need<QLineEdit>(editor, QStringLiteral("txt_D_Specification")).text();
    format->fileDecompressionTechnique
        = need<QLineEdit>(editor, QStringLiteral("txt_D_FileDecompresionTechnique")).text();

    const StandardOrderProcessPtr process = firstOf<MD_StandardOrderProcess>(*distributor->distributionOrderProcess);
    process->fees = need<QLineEdit>(editor, QStringLiteral("txt_D_Fees")).text();
    // The turnaround and the ordering instructions are text objects that stay in place and receive
    // the new text, whereas the fees are a plain string that is replaced.
    process->turnaround->setTXT(need<QLineEdit>(editor, QStringLiteral("txt_D_Turnaround")).text());
    binding::takeMemo(
        need<QPlainTextEdit>(editor, QStringLiteral("txt_D_OrderingInstructions")), *process->orderingInstructions);
    process->plannedAvailableDateTime
        = fields::dateOf(need<dialogs::DateField>(editor, QStringLiteral("dpick_D_PlannedAvailableDateTime")));
}

} // namespace kelmo
