#pragma once

#include <QToolButton>

namespace kelmo::dialogs {

// The small picture button beside a multilingual field that opens the editor of the field's
// language versions. It is named "bLang_" and the field's name.
class LanguageButton : public QToolButton {
    Q_OBJECT

public:
    LanguageButton(QWidget *parent, const QString &fieldName);
};

} // namespace kelmo::dialogs
