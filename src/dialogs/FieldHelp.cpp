/*
 * Routes focus changes of declared fields to one shared help sink: each field's own event filter
 * turns its key into text through the shared routine. Sink and routine are looked up at each focus
 * change, so they may be set before or after fields are declared.
 */
#include "FieldHelp.h"

#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QWidget>

namespace kelmo::dialogs {

namespace {

HelpSink *g_sink = nullptr;

FocusRoutine &routine()
{
    static FocusRoutine r;
    return r;
}

class FocusHelp : public QObject {
public:
    // Parented to the field, so the filter is deleted with it.
    FocusHelp(QWidget *field, QString key)
        : QObject(field)
        , m_key(std::move(key))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool in = event->type() == QEvent::FocusIn;
        if ((in || event->type() == QEvent::FocusOut) && g_sink && routine()) {
            // Focus that goes to a popup or another window and comes back is no move between fields.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                g_sink->showHelp(routine()(in, *static_cast<QWidget *>(watched), in ? m_key : QString()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_key;
};

} // namespace

void setHelpSink(HelpSink *sink)
{
    // Not owned: clear it before the sink is destroyed.
    g_sink = sink;
}

HelpSink *helpSink()
{
    return g_sink;
}

void setFocusRoutine(FocusRoutine r)
{
    routine() = std::move(r);
}

void declareFieldHelp(QWidget *field, const QString &helpKey)
{
    field->setProperty(kHelpKeyProperty, helpKey);
    field->installEventFilter(new FocusHelp(field, helpKey));
}

} // namespace kelmo::dialogs
