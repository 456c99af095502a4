#pragma once

#include "DirectoryFixture.h"
#include "dialogs/DateField.h"
#include "model/citation/CI_Citation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>

namespace kelmo::test {

// The contact directory's database with helpers for the citation dialogs: citations and dates made
// through the model, and the dialogs' controls read and set by name.
class CitationDialogTest : public DialogDatabaseTest {
protected:
    DatePtr makeDate(const QDate &when, int typeId) const
    {
        auto date = std::make_shared<CI_Date>();
        date->Inicialitzar(m_globals);
        date->var_date = when;
        if (typeId != -1)
            date->dateType = m_globals->dateTypeCode->getbyId(typeId);
        if (!date->dateType)
            date->dateType = std::make_shared<isoCodeListElement>();
        return date;
    }

    CitationPtr makeCitation() const
    {
        auto citation = std::make_shared<CI_Citation>();
        citation->Inicialitzar(m_globals);
        return citation;
    }

    static void pressKey(QWidget *target, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // A date field's value: nothing while unticked.
    std::optional<QDate> dateOf(QWidget *dialog, const char *name) const
    {
        return child<dialogs::DateField>(dialog, QString::fromLatin1(name))->date();
    }
    void setDateOf(QWidget *dialog, const char *name, const std::optional<QDate> &date) const
    {
        child<dialogs::DateField>(dialog, QString::fromLatin1(name))->setDate(date);
    }
    QComboBox *combo(QWidget *dialog, const char *name) const
    {
        return child<QComboBox>(dialog, QString::fromLatin1(name));
    }
    // Selects the row whose text is `text`; the empty text selects the empty row.
    void choose(QWidget *dialog, const char *name, const QString &text) const
    {
        QComboBox *c = combo(dialog, name);
        const int row = c->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        c->setCurrentIndex(row);
    }

    // The icon of each pop-up shown, in order.
    QList<int> popupIcons() const
    {
        QList<int> icons;
        for (const auto &s : m_dialogs->shown()) {
            if (s.kind == platform::ScriptedDialogs::Kind::Popup)
                icons << s.popupIcon;
        }
        return icons;
    }

    QStringList popups() const
    {
        QStringList texts;
        for (const auto &s : m_dialogs->shown()) {
            if (s.kind == platform::ScriptedDialogs::Kind::Popup)
                texts << s.text;
        }
        return texts;
    }
};

} // namespace kelmo::test
