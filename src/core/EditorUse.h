#pragma once

#include <QtGlobal>
#include <functional>
#include <utility>

namespace kelmo {

// Whether the record the open editor holds, saved or not, uses the shared row of an id (a
// keyword, a directory party, a data language): the editor answers it once it is set, and until
// then nothing is in use. A window that deletes such rows asks it first, since the editor's save
// would store a link to a row gone.
class EditorUse {
public:
    void set(std::function<bool(qint64)> uses) { m_uses = std::move(uses); }
    bool isSet() const { return bool(m_uses); }
    bool operator()(qint64 id) const { return m_uses && m_uses(id); }

private:
    std::function<bool(qint64)> m_uses;
};

} // namespace kelmo
