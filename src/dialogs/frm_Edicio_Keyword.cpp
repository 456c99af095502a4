/*
 * Edits one multilingual text that the caller passes in a holder, through a single box plus a
 * button for the other languages. The constructor builds and wires the window; Form_Inicialitza
 * must follow, since it supplies both the holder and the text. From then on typing changes only
 * the box, which is written into the text on accept. The outcome goes back through the holder as
 * well as the dialog result: filled after an accept, emptied after leaving or a failed accept.
 */
#include "frm_Edicio_Keyword.h"

#include "LanguageButton.h"
#include "core/ErrorTrap.h"
#include "frm_MultiIdioma.h"
#include "platform/RuntimeError.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelmo {

frm_Edicio_Keyword::frm_Edicio_Keyword(QWidget *owner)
    : DialogBase(owner, QStringLiteral("frm_Edicio_Keyword"), dialogs::WindowStyle::Fixed)
    , frame_Nou_Keyword(new QGroupBox(this))
    , bLang_Keyword(new dialogs::LanguageButton(frame_Nou_Keyword, QStringLiteral("Keyword")))
    , txt_Keyword(new QLineEdit(frame_Nou_Keyword))
    , bGravar(new QPushButton(this))
    , bSortir(new QPushButton(this))
{
    frame_Nou_Keyword->setObjectName(QStringLiteral("frame_Nou_Keyword"));
    txt_Keyword->setObjectName(QStringLiteral("txt_Keyword"));
    bGravar->setObjectName(QStringLiteral("bGravar"));
    bSortir->setObjectName(QStringLiteral("bSortir"));
    QFont bold = bGravar->font();
    bold.setBold(true);
    bGravar->setFont(bold);
    bSortir->setFont(bold);

    auto *frameRow = new QHBoxLayout(frame_Nou_Keyword);
    frameRow->addWidget(bLang_Keyword);
    frameRow->addWidget(txt_Keyword, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bGravar);
    buttons->addWidget(bSortir);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame_Nou_Keyword);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(bGravar, &QPushButton::clicked, this, &frm_Edicio_Keyword::bGravar_Click);
    connect(bSortir, &QPushButton::clicked, this, &frm_Edicio_Keyword::bSortir_Click);
    connect(bLang_Keyword, &QToolButton::clicked, this, &frm_Edicio_Keyword::bLang_Keyword_Click);
    setDefaultButton(bGravar);
    setLeaveButton(bSortir);
    // Beyond its box, the keyword's versions in the other languages.
    holdFormEdit(bGravar, [this] { return keywordTXT ? dialogs::versionsHeld(*keywordTXT) : QStringList(); });
    Form_Load();
}

void frm_Edicio_Keyword::Form_Load()
{
    trapErrors("frm_Edicio_Keyword.Form_Load()", [&] {
        applyCaptions({{this, QStringLiteral("frm_Edicio_Keyword.Caption")},
            {frame_Nou_Keyword, QStringLiteral("frm_Edicio_Keyword.frame_Nou_Keyword")},
            {bGravar, QStringLiteral("frm_Edicio_Keyword.bGravar")},
            {bSortir, QStringLiteral("frm_Edicio_Keyword.bSortir")}});
    });
    // 4515 x 1935 twips, widened so that the longer captions of the other languages fit.
    setDesignSize(6000, 2100);
}

// A null holder, or one without a text, leaves keywordTXT null and the box untouched; accepting
// then ends in the error raised in bGravar_Click.
void frm_Edicio_Keyword::Form_Inicialitza(TravellerObject *tob, bool modeEdicio)
{
    m_tob = tob;
    trapErrors("frm_Edicio_Keyword.Form_Inicialitza()", [&] {
        keywordTXT = tob ? tob->getObject<isoVersioIdiomatica>() : nullptr;
        if (keywordTXT)
            txt_Keyword->setText(keywordTXT->getTXT());
        // The button's state doubles as the read-only flag: accepting and the language-versions
        // dialog both consult it later.
        bGravar->setEnabled(modeEdicio);
    });
}

void frm_Edicio_Keyword::emptyHolder()
{
    if (m_tob)
        m_tob->reset();
}

void frm_Edicio_Keyword::bGravar_Click()
{
    // A disabled button sends no click, so this stops direct calls to the public method in
    // read-only mode.
    if (!bGravar->isEnabled())
        return;
    const bool accepted = trapErrors("frm_Edicio_Keyword.bGravar_Click()", [&] {
        if (!keywordTXT)
            throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("frm_Edicio_Keyword"),
                QStringLiteral("The dialog holds no keyword text"));
        keywordTXT->setTXT(txt_Keyword->text(), QString());
        // m_tob cannot be null here, because keywordTXT is only set when a holder was given.
        m_tob->setObject(keywordTXT);
    });
    // A text that could not be taken is never handed back as accepted.
    if (!accepted)
        emptyHolder();
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

void frm_Edicio_Keyword::bSortir_Click()
{
    // Asked before the holder is emptied: when the user stays in the dialog, the text must still
    // be there to accept.
    if (!editSettled())
        return;
    emptyHolder();
    done(QDialog::Rejected);
}

void frm_Edicio_Keyword::closeBoxClicked()
{
    // Shares the path of the leave button, so that this close empties the holder too.
    bSortir_Click();
}

void frm_Edicio_Keyword::bLang_Keyword_Click()
{
    trapErrors("frm_Edicio_Keyword.bLang_Keyword_Click()",
        [&] { Inicialitzadors::obrirMultiIdioma(txt_Keyword, keywordTXT, bGravar->isEnabled()); });
    activated();
}

} // namespace kelmo
