#include "FieldHelp.h"

#include <QEvent>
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
    FocusHelp(QWidget *field, QString key)
        : QObject(field)
        , m_key(std::move(key))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool in = event->type() == QEvent::FocusIn;
        if ((in || event->type() == QEvent::FocusOut) && routine()) {
            const QString text = routine()(in, *static_cast<QWidget *>(watched), in ? m_key : QString());
            if (g_sink)
                g_sink->showHelp(text);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_key;
};

} // namespace

void setHelpSink(HelpSink *sink)
{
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
