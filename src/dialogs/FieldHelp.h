#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kelmo::dialogs {

// Where the focus handlers of dialog fields write the field's help: the editor's help pane while
// an editor window is open, else nowhere.
class HelpSink {
public:
    virtual ~HelpSink() = default;
    virtual void showHelp(const QString &text) = 0;
};

// The editor installs its pane while it is open and removes it (null) when it closes.
void setHelpSink(HelpSink *sink);
HelpSink *helpSink();

// The focus routine: given whether the field got the focus, the field and its help key (empty
// when the focus leaves), the text for the help pane. The editor's field helpers install theirs;
// until then the pane is left alone.
using FocusRoutine = std::function<QString(bool focused, QWidget &field, const QString &helpKey)>;
void setFocusRoutine(FocusRoutine routine);

// Declares a field's help key: getting the focus writes the routine's text for the key into the
// sink, losing it writes the routine's text for no key, which empties the pane. With no sink (no
// editor open) the routine is not called at all: the field keeps its colours.
// The key is also kept in the field's property kHelpKeyProperty, so that every declared key can be
// checked against the help texts.
void declareFieldHelp(QWidget *field, const QString &helpKey);
inline constexpr const char *kHelpKeyProperty = "kelmoHelpKey";

} // namespace kelmo::dialogs
