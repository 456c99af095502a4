#pragma once

#include "StartupFixture.h"
#include "app/MetasetListModel.h"
#include "app/Settings.h"
#include "app/frmSplash.h"
#include "app/frm_Seleccio_Datasets.h"
#include "core/RootGlobals.h"
#include "model/record/iso19115.h"
#include "texts/Inicialitzadors.h"

#include <QMdiArea>

namespace kelmo::test {

// A program folder after a successful start-up in Catalan, every interface language offered: the
// settings file, the default database opened by the root object, and metasets added by the tests.
class MainWindowTest : public StartupTest {
protected:
    struct Metaset {
        qint64 fileIdentifier;
        QString title;
        QVariant scope; // 5 a dataset, 6 a series; null for none
        QVariant dateStamp; // "yyyy-mm-dd"; null for none
    };

    void SetUp() override
    {
        StartupTest::SetUp();
        buildDatabase();
        Variables &v = variables();
        v.idiomaCAEnabled = v.idiomaESEnabled = v.idiomaENEnabled = true;
        v.comentariXML = QStringLiteral("Comentari");
        app::completeSettingsFile();
        Inicialitzadors::LoadLangCAT();
        frmSplash::loadNavigationTree(QStringLiteral("CA"));
        v.helpFile = frmSplash::helpFileFor(QStringLiteral("CA"));
        objecteArrel().globals = std::make_shared<isoVariablesGlobals>();
        setObjecteArrelGlobals(objecteArrel().globals);
        objecteArrel().identificadorRegistre = QStringLiteral("1");
        objecteArrel().Inicialitzar();
    }

    platform::Database &db() const { return *objecteArrel().globals->conn; }

    // Stores each metaset as the rows its summary reads: the metaset, an identification and its
    // citation. A further identification gives a metaset a second summary.
    void addMetasets(const QList<Metaset> &metasets) const
    {
        for (const Metaset &m : metasets) {
            db().execute(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER, DATESTAMP, LANGUAGE_ID, SCOPECD_ID) "
                                        "VALUES (?, ?, 1, ?)"),
                {m.fileIdentifier, m.dateStamp, m.scope});
            addIdentification(m.fileIdentifier, m.title);
        }
    }

    void addIdentification(qint64 fileIdentifier, const QString &title) const
    {
        const qint64 citation
            = db().scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM CI_CITATION")).toLongLong();
        db().execute(QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE) VALUES (?, ?)"), {citation, title});
        db().execute(
            QStringLiteral("INSERT INTO MD_DATAIDENTIFICATION (METADATA_FILEIDENTIFIER, CITATION_ID) VALUES (?, ?)"),
            {fileIdentifier, citation});
    }

    // The main window as the start-up leaves it, with its metaset list open.
    static MDI_Main *openMainWindow() { return new MDI_Main(); }

    static frm_Seleccio_Datasets *openList()
    {
        MDI_Main *main = mainWindow() ? mainWindow() : openMainWindow();
        return main->metasetList();
    }

    // The texts of the list's rows, column by column, in the order shown.
    static QStringList column(const frm_Seleccio_Datasets &list, int column)
    {
        QStringList texts;
        const QAbstractItemModel *model = list.model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

    QString log() const { return QString::fromUtf8(readFile(QStringLiteral("events.log"))); }
};

} // namespace kelmo::test
