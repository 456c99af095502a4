#include "KeyFilters.h"

#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace kelmo::dialogs {

namespace Funcions_Metadata {

char16_t filtreTeclaDecimal(char16_t key, bool allowMinus)
{
    if (key < 32 || key == u'.' || key == u',' || (key >= u'0' && key <= u'9') || (key == u'-' && allowMinus))
        return key;
    return 0;
}

char16_t filtreTeclaEnter(char16_t key, bool allowMinus)
{
    if (key == u'.' || key == u',')
        return 0;
    return filtreTeclaDecimal(key, allowMinus);
}

char16_t filtreTeclaLletra(char16_t key)
{
    if ((key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z') || key == 8)
        return key;
    return 0;
}

} // namespace Funcions_Metadata

namespace {

class KeyFilterObject : public QObject {
public:
    KeyFilterObject(QObject *parent, KeyFilter filter, Minus minus)
        : QObject(parent)
        , m_filter(filter)
        , m_minus(minus == Minus::Allowed)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        for (const QChar c : typed) {
            if (passes(c.unicode()) == 0)
                return true;
        }
        return false;
    }

private:
    char16_t passes(char16_t key) const
    {
        switch (m_filter) {
        case KeyFilter::Decimal:
            return Funcions_Metadata::filtreTeclaDecimal(key, m_minus);
        case KeyFilter::Integer:
            return Funcions_Metadata::filtreTeclaEnter(key, m_minus);
        case KeyFilter::Letter:
            return Funcions_Metadata::filtreTeclaLletra(key);
        }
        return 0;
    }

    KeyFilter m_filter;
    bool m_minus;
};

} // namespace

void declareKeyFilter(QWidget *field, KeyFilter filter, Minus minus)
{
    field->installEventFilter(new KeyFilterObject(field, filter, minus));
}

} // namespace kelmo::dialogs
