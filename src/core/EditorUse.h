#pragma once

#include <QtGlobal>
#include <functional>
#include <map>
#include <utility>

namespace kelmo {

// Whether the record the open editor holds, saved or not, uses the shared row of an id (a
// keyword, a directory party, a data language): the editor answers it once it is set, and until
// then nothing is in use. A window that deletes such rows asks it first, since the editor's save
// would store a link to a row gone.
//
// A dialog that shows a row chosen and has not yet handed it back to the record (a cited party
// chosen in a citation being edited) adds what it shows for as long as its Shown lives: that row
// is used as much as one the record holds.
class EditorUse {
public:
    class Shown {
    public:
        Shown() = default;
        Shown(EditorUse &use, std::function<bool(qint64)> shows)
            : m_use(&use)
            , m_key(use.m_next++)
        {
            use.m_shown.emplace(m_key, std::move(shows));
        }
        Shown(Shown &&other) noexcept
            : m_use(std::exchange(other.m_use, nullptr))
            , m_key(other.m_key)
        {
        }
        Shown &operator=(Shown &&other) noexcept
        {
            if (this != &other) {
                release();
                m_use = std::exchange(other.m_use, nullptr);
                m_key = other.m_key;
            }
            return *this;
        }
        Shown(const Shown &) = delete;
        Shown &operator=(const Shown &) = delete;
        ~Shown() { release(); }

    private:
        void release()
        {
            if (m_use)
                m_use->m_shown.erase(m_key);
            m_use = nullptr;
        }

        EditorUse *m_use = nullptr;
        quint64 m_key = 0;
    };

    void set(std::function<bool(qint64)> uses) { m_uses = std::move(uses); }
    bool isSet() const { return bool(m_uses) || !m_shown.empty(); }
    bool operator()(qint64 id) const
    {
        if (m_uses && m_uses(id))
            return true;
        for (const auto &[key, shows] : m_shown) {
            if (shows(id))
                return true;
        }
        return false;
    }

private:
    std::function<bool(qint64)> m_uses;
    std::map<quint64, std::function<bool(qint64)>> m_shown;
    quint64 m_next = 0;
};

} // namespace kelmo
