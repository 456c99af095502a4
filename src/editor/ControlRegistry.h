#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

namespace kelmo {

// The control registry (controlsPerId): for each of the 108 identifiers of the navigation tree's
// nodes, the control of the editor window that the node stands for. It is built for each editor
// window as it opens and holds either all 108 entries or none, so a lookup always gives a control
// of the window that is open.
class ControlRegistry {
public:
    // Fills the registry from the window's controls, found by objectName. Throws RuntimeError 5,
    // naming the control, when one is missing; the registry is then left empty.
    void registraControls(QWidget *window);

    // The control of the identifier. Throws RuntimeError 5 when it is not a key.
    QWidget *Item(const QString &id) const;
    int Count() const { return int(m_controls.size()); }
    void clear() { m_controls.clear(); }

    // The objectName registered for the identifier, empty for another text.
    static QString controlName(const QString &id);
    // The 108 identifiers, in the order they are registered.
    static QStringList identifiers();

private:
    QHash<QString, QWidget *> m_controls;
};

// The registry of the editor window that is open; empty while none is.
ControlRegistry &controlsPerId();

} // namespace kelmo
