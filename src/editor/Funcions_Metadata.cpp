/*
 * Feeds the editor's metaset selector: a list model reads a shared summary collection in place,
 * and the fill function puts that model into the combo box at the first fill and swaps only its
 * collection after that. On a failure the rows are dropped before the error goes on as
 * RuntimeError 666.
 */
#include "Funcions_Metadata.h"

#include "model/record/isoDatasetSummaryCollection.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/PlainTip.h"

#include <QComboBox>

namespace kelmo {

void MetasetSelectorModel::setSummaries(std::shared_ptr<const isoDatasetSummaryCollection> summaries)
{
    beginResetModel();
    // The swap stands between the two reset calls, so views drop their old indexes before the row
    // count changes.
    m_summaries = std::move(summaries);
    endResetModel();
}

int MetasetSelectorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_summaries ? 0 : m_summaries->Count();
}

QVariant MetasetSelectorModel::data(const QModelIndex &index, int role) const
{
    if (!m_summaries || !index.isValid() || index.row() >= m_summaries->Count())
        return {};
    const isoDatasetSummary &summary = m_summaries->items().at(index.row());
    if (role == Qt::DisplayRole)
        return summary.title;
    if (role == Qt::ToolTipRole)
        return platform::plainTip(summary.title);
    if (role == Qt::UserRole)
        return QStringLiteral("%1K").arg(summary.fileIdentifier);
    return {};
}

namespace Funcions_Metadata {

void CarregarImageComboSeleccioMetasets(
    QComboBox &imgComboSelector, const std::shared_ptr<const isoDatasetSummaryCollection> &summaries)
{
    auto *model = qobject_cast<MetasetSelectorModel *>(imgComboSelector.model());
    try {
        // A combo box that still has another model gets this one, owned by the box as its parent.
        if (!model) {
            model = new MetasetSelectorModel(&imgComboSelector);
            imgComboSelector.setModel(model);
        }
        model->setSummaries(summaries);
        imgComboSelector.setCurrentIndex(-1);
        imgComboSelector.raise();
    } catch (const std::exception &error) {
        if (model)
            model->setSummaries(nullptr);
        const auto *runtime = dynamic_cast<const platform::RuntimeError *>(&error);
        throw platform::RuntimeError(666, QStringLiteral("Funcions_Metadata.CarregarImageComboSeleccioMetasets()"),
            runtime ? runtime->description() : QString::fromLocal8Bit(error.what()));
    }
}

qint64 fileIdentifierOfKey(const QString &key)
{
    qsizetype digits = 0;
    while (digits < key.size() && key.at(digits).isDigit())
        ++digits;
    // An empty run of digits and a number beyond 64 bits both give 0.
    return key.left(digits).toLongLong();
}

} // namespace Funcions_Metadata

} // namespace kelmo
