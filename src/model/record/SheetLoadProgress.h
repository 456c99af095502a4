#pragma once

namespace kelmo {

// What the window that shows the loading of a series' sheets offers to the load: a progress
// value, and a moment to handle its pending events, which is when its cancel command can run.
class SheetLoadProgress {
public:
    virtual ~SheetLoadProgress() = default;

    // The number of sheets read so far; the window sets the range before the load starts.
    virtual void setValue(int value) = 0;
    // Lets the window handle what is pending, such as a click on its cancel command.
    virtual void processEvents() = 0;
};

} // namespace kelmo
