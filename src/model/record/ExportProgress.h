#pragma once

#include <QString>

namespace kelmo {

// How an export of a metaset ended.
enum class ExportResult {
    Exported, // every document written and packed
    Cancelled, // stopped by the user between two sheets; the documents written so far stay, no package
    Failed, // a document could not be made or written; logged
    PackageFailed, // the documents were written but the ZIP package could not be made; logged
    Gone, // the metaset is no longer stored (another program deleted it); nothing written
};

// What the export dialog offers to the export of a series: a progress bar over the sheets with a
// label, a moment to handle its pending events (when its cancel command can run), the cancel
// flag, and the outcome once the export ends.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;

    // The number of sheets about to be written, set before the first.
    virtual void setMaximum(int maximum) = 0;
    // The sheet being written (1-based) and its percentage as a label ("38 %").
    virtual void setValue(int value, const QString &label) = 0;
    // Lets the dialog handle what is pending, such as a click on its cancel command.
    virtual void processEvents() = 0;
    virtual bool cancelRequested() const = 0;
    // Told once, when the export ends, so that the dialog can tell a cancel or a failed package
    // from a success.
    virtual void finished(ExportResult result) { m_result = result; }
    ExportResult result() const { return m_result; }
    // Told when the export refused a file, with what the user is told of it: which file and why.
    // The first refusal of a metaset is kept.
    void refused(const QString &why)
    {
        if (m_refusal.isEmpty())
            m_refusal = why;
    }
    const QString &refusal() const { return m_refusal; }
    // Before each metaset: no outcome and no refusal yet.
    void restart()
    {
        m_result = ExportResult::Failed;
        m_refusal.clear();
    }

private:
    ExportResult m_result = ExportResult::Failed;
    QString m_refusal;
};

} // namespace kelmo
