#pragma once

#include <QRect>
#include <span>

namespace kelmo::editor {

// What a control of the editor window is made as.
enum class Kind {
    Selector, // the metaset selector: a combo box over the listed metasets
    Frame,
    Page, // one page of the tab control named as its container
    Tabs,
    TabStrip,
    Label,
    Text, // one line
    Memo, // several lines
    Hidden, // one line, never shown
    Help, // the help pane: read-only text
    Combo,
    Date, // a date that can hold no date
    List,
    CheckList,
    Radio,
    Check,
    Button,
    LangButton, // the language-versions button of a multilingual field
    Image,
    Tree, // the navigation tree
    FeatureTree,
    ErrorList,
    SheetList,
    Progress, // a progress bar
};

// One control of the window's design: its objectName (an element of a control array is
// "name(index)"), what it is, the objectName of its container (empty for the window itself; a tab
// page is "tabs:index") and its rectangle in twips within that container.
struct ControlDesign {
    const char *name;
    Kind kind;
    const char *container;
    QRect twips;
};

// The shares of the window's change of width and height added to a control's left, top, width
// and height when the window is resized.
struct LayoutShare {
    const char *name;
    double left, top, width, height;
};

// A caption set from the interface texts at every opening: the control (a tab page as
// "tabs:index") and the text's key. A row without control stands for the keyword-type buttons,
// which are named from their code list at that point.
struct Caption {
    const char *control;
    const char *key;
};

// The window's design size in twips (outer size) and the client area inside it.
inline constexpr int kDesignWidth = 12000;
inline constexpr int kDesignHeight = 8280;
inline constexpr int kClientWidth = 11880;
inline constexpr int kClientHeight = 7875;
// The editor opens this much wider than its design, the room shared by the navigation tree and the
// tabs as when the user widens it: the tree's names then break between their words, never within.
inline constexpr int kOpeningRoom = 1800;

// Every control of the window, each container before what it holds.
std::span<const ControlDesign> controlDesigns();
// The controls that follow the window's size, in the order they are registered.
std::span<const LayoutShare> layoutShares();
// The keyed captions, in the order they are set.
std::span<const Caption> captions();
// Captions that stay the same in every interface language.
std::span<const Caption> fixedCaptions();

} // namespace kelmo::editor
