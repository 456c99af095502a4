#pragma once

#include "core/isoVariablesGlobals.h"
#include "dialogs/FieldHelp.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <span>

class QPlainTextEdit;

namespace kelmo {

class EditContext;
class frm_MD_Metadata;

namespace Inicialitzadors {

// What leaving a field with focus help does to the help pane.
enum class OnLeave : quint8 {
    EmptyPane, // the pane is emptied, the colour goes and the metaset counts as touched
    KeepText, // the help stays until another field writes the pane; only the colour goes
};

// A field of the editor with focus help: its objectName ("name(index)" for an element of an
// array) and the key of its help text in table MICROHELP.
struct FocusHelpRow {
    const char *control;
    const char *key;
    OnLeave leave = OnLeave::EmptyPane;
};

// Every field of the editor with focus help.
std::span<const FocusHelpRow> focusHelpRows();

// A code-list control of the editor (combo box or check list) whose chosen row shows the code's
// definition, and the code list of the globals object that its rows name.
struct DefinitionHelpRow {
    const char *control;
    CodeListPtr isoVariablesGlobals::*list;
};
std::span<const DefinitionHelpRow> definitionHelpRows();

// The focus routine of the editor and of the dialogs it opens. On entering (focused true) the
// answer is the help text of the key in the context's metaset language ("help.noajuda" for a key
// without text) and the field takes the tooltip background; on leaving (empty key) the answer is
// empty and the field gets its own background back. Check boxes keep their colours. Moving the focus
// changes no value, so neither marks the metaset as changed. Nothing here fails aloud: whatever
// goes wrong ends the routine with what it had found so far, leaving the colour as it was.
QString canviFocus(bool focused, QWidget &control, const QString &helpKey, EditContext &context);

// The focus help of one editor window: one event filter over every field of focusHelpRows(),
// the definition help of the code-list controls, the help of the keyword-type boxes and buttons,
// and, while this window is open, the help pane and focus routine of the dialogs.
class FocusHelp : public QObject, public dialogs::HelpSink {
public:
    // Watches the editor's fields; throws when the window lacks one of them.
    explicit FocusHelp(frm_MD_Metadata &editor);
    ~FocusHelp() override;

    // The dialogs stop writing into this window's pane.
    void release();

    void showHelp(const QString &text) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A watched widget (a field or one of its parts): the field and its row of focusHelpRows(),
    // or, for a keyword-type box or button, -1 and the index of its keyword type.
    struct Watched {
        QWidget *field;
        int row;
        int keywordType;
    };

    void watch(QWidget &field, int row);
    void connectDefinitionHelp(const DefinitionHelpRow &row);
    void showKeywordType(const Watched &control);

    frm_MD_Metadata &m_editor;
    QPointer<QPlainTextEdit> m_pane;
    QHash<QObject *, Watched> m_watched;
};

} // namespace Inicialitzadors
} // namespace kelmo
