#pragma once

#include <QAbstractListModel>
#include <memory>

class QComboBox;

namespace kelmo {

class isoDatasetSummaryCollection;

// The rows of the editor's metaset selector: one per summary, in the collection's order, showing
// the title; its key (Qt::UserRole) is the file identifier followed by "K". It reads the summaries
// as they are, so that a list of many metasets costs no copy.
class MetasetSelectorModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setSummaries(std::shared_ptr<const isoDatasetSummaryCollection> summaries);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const isoDatasetSummaryCollection> m_summaries;
};

namespace Funcions_Metadata {

// Fills the selector with one row per summary and selects none; the selector is brought to the
// front. On a failure the selector is emptied and RuntimeError 666 is thrown with the failure's
// description.
void CarregarImageComboSeleccioMetasets(
    QComboBox &imgComboSelector, const std::shared_ptr<const isoDatasetSummaryCollection> &summaries);

// The file identifier at the start of a selector or list key ("100001K" gives 100001); 0 when the
// key does not start with one.
qint64 fileIdentifierOfKey(const QString &key);

} // namespace Funcions_Metadata

} // namespace kelmo
