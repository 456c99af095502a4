#pragma once

#include <any>
#include <memory>

namespace kelmo {

// Hands one model object to a modal dialog and back: the dialog reads it, and leaves or puts the
// chosen or edited object in the holder on OK, or empties it on cancel. The object is shared,
// not copied.
class TravellerObject {
public:
    template<class T> void setObject(std::shared_ptr<T> newObject) { m_object = std::move(newObject); }

    // The object held, or null when the holder is empty or holds an object of another class.
    template<class T> std::shared_ptr<T> getObject() const
    {
        if (const auto *held = std::any_cast<std::shared_ptr<T>>(&m_object))
            return *held;
        return nullptr;
    }

    bool isSomething() const { return m_object.has_value(); }
    void reset() { m_object.reset(); }

private:
    std::any m_object;
};

} // namespace kelmo
