/*
 * Moves reference systems between the editor's widgets and the model in both directions. Loading
 * lists the catalogue, ticks the entries that the dataset already holds and then has the detail
 * refreshed; saving turns the ticks back into the dataset's collection. Each list row carries its
 * entry's id as its value, which is the link between the two. The detail is shown and read back
 * through the same two tables of member pointers, so a box added to a table takes part in both.
 */
#include "Commands.h"
#include "EditorView.h"
#include "Funcions_ReferenceSystem.h"
#include "Loader.h"
#include "core/LanguageTexts.h"
#include "core/Readers.h"
#include "core/TickedOrder.h"
#include "editor/fields/CheckList.h"
#include "editor/frm_MD_Metadata.h"
#include "model/quality/MD_ReferenceSystemCollection.h"
#include "model/record/iso19115.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/PlainTip.h"

#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QSignalBlocker>
#include <limits>

namespace kelmo {

using binding::need;
using binding::needArray;
using fields::CheckList;

namespace {

constexpr int kReferenceSystemTabParameters = MD_ProjectionParameters::ParameterCount;
// Index of the zone among the projection parameters, the one that updateRS may leave unset.
constexpr int kZone = 0;

// The detail's text boxes and the entry's fields they show and set.
struct TextBinding {
    const char *box;
    QString MD_ReferenceSystem::*field;
    // Returns false when it refuses the text; updateRS reports the box on that result.
    bool (MD_ReferenceSystem::*setter)(const QString &);
};

const TextBinding kTexts[] = {
    {"txt_RS_ReferenceSystemIdentifier", &MD_ReferenceSystem::referenceSystemIdentifier,
        &MD_ReferenceSystem::setreferenceSystemIdentifier},
    {"txt_RS_ReferenceSystemDesc", &MD_ReferenceSystem::epsgCode, &MD_ReferenceSystem::setEpsgCode},
    {"txt_RS_Projection", &MD_ReferenceSystem::projection, &MD_ReferenceSystem::setprojection},
    {"txt_RS_Datum", &MD_ReferenceSystem::datum, &MD_ReferenceSystem::setdatum},
    {"txt_RS_Ellipsoid", &MD_ReferenceSystem::ellipsoid, &MD_ReferenceSystem::setellipsoid},
    {"txt_RS_Ellipsoid_AxisUnits", &MD_ReferenceSystem::axisUnits, &MD_ReferenceSystem::setaxisUnits},
};

// The detail's two number boxes of the ellipsoid.
struct NumberBinding {
    const char *box;
    // An absent number is held as an empty optional, not as zero.
    std::optional<double> MD_ReferenceSystem::*field;
    bool (MD_ReferenceSystem::*setter)(const QString &);
};

const NumberBinding kNumbers[] = {
    {"txt_RS_Ellipsoid_SemiMajorAxis", &MD_ReferenceSystem::semiMajorAxis, &MD_ReferenceSystem::setsemiMajorAxis},
    {"txt_RS_Ellipsoid_DenominatorOfFlatteningRatio", &MD_ReferenceSystem::denominatorOfFlatteningRatio,
        &MD_ReferenceSystem::setdenominatorOfFlatteningRatio},
};

QLineEdit &box(frm_MD_Metadata &editor, const char *name)
{
    return need<QLineEdit>(editor, QString::fromLatin1(name));
}

CheckList &referenceSystemTabCatalogueList(frm_MD_Metadata &editor)
{
    return need<CheckList>(editor, QStringLiteral("lst_RS_ReferenceSystems"));
}

} // namespace

// Ids are 64 bits wide but row values only 32, so ids outside 1 to 4294967295 throw. Plain
// narrowing would turn 4294967297 into 1 and make the row stand for another entry.
quint32 Funcions_ReferenceSystem::rowValueOf(qint64 id)
{
    if (id <= 0 || id > qint64(std::numeric_limits<quint32>::max()))
        throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("Funcions_ReferenceSystem"),
            QStringLiteral("The reference system with the ID %1 cannot be listed").arg(id));
    return quint32(id);
}

// Fills the detail from the entry, or empties it when the pointer is null.
void Funcions_ReferenceSystem::refrescaRSDetall(const MD_ReferenceSystem *system, frm_MD_Metadata &editor)
{
    const QList<QLineEdit *> parameters
        = needArray<QLineEdit>(editor, QStringLiteral("txt_RS_Proj"), kReferenceSystemTabParameters);
    auto &frame = need<QGroupBox>(editor, QStringLiteral("Frame14"));
    if (!system) {
        for (const TextBinding &binding : kTexts) {
            box(editor, binding.box).clear();
            // The tip goes too, or an empty box would still show the previous entry's name.
            box(editor, binding.box).setToolTip(QString());
        }
        for (const NumberBinding &binding : kNumbers)
            box(editor, binding.box).clear();
        for (QLineEdit *parameter : parameters)
            parameter->clear();
        frame.setTitle(uiText("Frame14"));
        return;
    }
    for (const TextBinding &binding : kTexts) {
        // A name longer than its box (a datum's often is) shows its start, and whole as its tip.
        QLineEdit &shown = box(editor, binding.box);
        shown.setText(system->*binding.field);
        // setText leaves the cursor at the end, which would scroll a long name to its tail.
        shown.setCursorPosition(0);
        shown.setToolTip(platform::plainTip(system->*binding.field));
    }
    for (const NumberBinding &binding : kNumbers)
        box(editor, binding.box).setText(readers::userText(system->*binding.field));
    // The position of a box in the array is also its parameter's index, here and in updateRS.
    for (int i = 0; i < kReferenceSystemTabParameters; ++i)
        parameters[i]->setText(system->projectionParameters->getText(i));
    frame.setTitle(uiText("Frame14_A") + system->referenceSystemIdentifier + QLatin1Char('.'));
}

// Writes every box into the entry and returns the first one refused, or null when all were taken.
// A refusal does not stop the pass, so the other accepted values are stored even when a box is
// returned.
QLineEdit *Funcions_ReferenceSystem::updateRS(MD_ReferenceSystem &system, frm_MD_Metadata &editor)
{
    const QList<QLineEdit *> parameters
        = needArray<QLineEdit>(editor, QStringLiteral("txt_RS_Proj"), kReferenceSystemTabParameters);
    QLineEdit *refused = nullptr;
    // The setter has already run as an argument when this is called; only the first refusal is
    // remembered, in the order texts, numbers, parameters.
    const auto take = [&refused](QLineEdit &from, bool taken) {
        if (!taken && !refused)
            refused = &from;
    };
    for (const TextBinding &binding : kTexts) {
        QLineEdit &from = box(editor, binding.box);
        take(from, (system.*binding.setter)(from.text()));
    }
    for (const NumberBinding &binding : kNumbers) {
        QLineEdit &from = box(editor, binding.box);
        take(from, (system.*binding.setter)(from.text()));
    }
    MD_ProjectionParameters &values = *system.projectionParameters;
    for (int i = 0; i < kReferenceSystemTabParameters; ++i) {
        // A zone that is not given is empty, like every other parameter.
        if (i == kZone && parameters[i]->text().trimmed().isEmpty()) {
            // Blank text bypasses setText, so an empty zone cannot be refused.
            values.zone.reset();
            continue;
        }
        take(*parameters[i], values.setText(i, parameters[i]->text()));
    }
    return refused;
}

void Loader::LoadReferenceSystem(frm_MD_Metadata &editor)
{
    const std::shared_ptr<MD_ReferenceSystemCollection> catalogue = objecteArrel().getReferenceSystems();
    CheckList &list = referenceSystemTabCatalogueList(editor);
    {
        // The detail follows the highlighted row once the list is complete, below.
        const QSignalBlocker quiet(list);
        list.clearRows();
        // The collections count from 1, while the list's rows count from 0.
        for (int i = 1; i <= catalogue->Count(); ++i) {
            const MD_ReferenceSystem &entry = *catalogue->Item(i);
            list.addRow(entry.getDescription(), Funcions_ReferenceSystem::rowValueOf(entry.id));
        }
        // Rows are found by reading their values back from the list, so nothing here relies on row
        // i - 1 holding item i.
        QHash<quint32, int> rowOfId;
        for (int row = 0; row < list.rowCount(); ++row)
            rowOfId.insert(list.rowValue(row), row);
        int first = -1;
        const MD_ReferenceSystemCollection &chosen = *editor.context().dataset->referenceSystemInfo;
        for (int i = 1; i <= chosen.Count(); ++i) {
            const qint64 id = chosen.Item(i)->id;
            // An id that does not fit a row value counts as not found here, where rowValueOf would
            // throw.
            const auto found = id > 0 && id <= qint64(std::numeric_limits<quint32>::max())
                ? rowOfId.constFind(quint32(id))
                : rowOfId.constEnd();
            if (found == rowOfId.constEnd())
                continue;
            list.setRowSelected(*found, true);
            // The first match in the dataset's order wins, not the topmost row: matches at rows 5
            // and then 2 highlight row 5.
            if (first < 0)
                first = *found;
        }
        // With nothing ticked the top row is highlighted; an empty list keeps -1.
        if (first < 0 && list.rowCount() > 0)
            first = 0;
        list.setHighlighted(first);
    }
    // Must stay outside the block above, after the blocker has released the list's signals.
    Funcions_ReferenceSystem::RS_forceClick(editor);
}

// Rebuilds the dataset's collection from the ticks, linking the catalogue's own entry objects.
void Funcions_ReferenceSystem::RSUpdate(frm_MD_Metadata &editor)
{
    const CheckList &list = referenceSystemTabCatalogueList(editor);
    const std::shared_ptr<MD_ReferenceSystemCollection> catalogue = objecteArrel().getReferenceSystems();
    QHash<qint64, std::shared_ptr<MD_ReferenceSystem>> byId;
    for (int i = 1; i <= catalogue->Count(); ++i)
        byId.insert(catalogue->Item(i)->id, catalogue->Item(i));
    QList<qint64> ticked;
    for (const int row : list.selectedRows())
        ticked.append(list.rowValue(row));
    MD_ReferenceSystemCollection &chosen = *editor.context().dataset->referenceSystemInfo;
    // The held ids have to be gathered before RemoveAll empties the collection.
    QList<qint64> held;
    for (const std::shared_ptr<MD_ReferenceSystem> &entry : chosen.items())
        held.append(entry->id);
    chosen.RemoveAll();
    // An entry that another program deleted meanwhile is no longer there to be linked.
    for (const qint64 id : heldThenNewlyTicked(held, ticked)) {
        // value() gives a null pointer for an id the catalogue lacks, and such an id is skipped.
        if (const std::shared_ptr<MD_ReferenceSystem> entry = byId.value(id))
            chosen.Add(entry);
    }
}

} // namespace kelmo
