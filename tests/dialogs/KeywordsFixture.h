#pragma once

#include "core/GlobalsFixture.h"
#include "model/citation/MD_Keywords.h"
#include "model/record/MD_Identification.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/iso19115.h"
#include "model/record/md_metadata.h"

#include <QListWidget>

namespace kelmo::test {

// The default database with further thesauri, and a record being edited in objecteArrel().dataset
// with a first identification, in a metaset language of choice.
//
// Thesauri of the type place (2): "Divisions administratives de Catalunya" (4) of the seed and
// "Rius" (20) with entries that miss texts. Of the type stratum (3): "Rius" alone. Of the type
// theme (5): the seed's 1 and 2. Discipline (1) and temporal (4): none.
class KeywordsTest : public GlobalsTest {
protected:
    void SetUp() override
    {
        objecteArrel();
        GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        objecteArrel().globals = m_globals;
        db().executeScript(QStringLiteral(
            "INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (20, 'Rius', 'Ríos', 'Rivers', 'KEYFEA');"
            "INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES "
            "(200, 20, 2, 'Ter', 'Ter', 'Ter'),"
            "(201, 20, 2, 'Llobregat', NULL, 'Llobregat river'),"
            "(202, 20, 2, '', 'Segre', ''),"
            "(203, 20, 2, 'Ebre', 'Ebro', NULL),"
            "(210, 20, 3, 'Al·luvial', 'Aluvial', 'Alluvial');"));
        useLanguage("ca");
    }

    void TearDown() override
    {
        // The root object keeps the last thesaurus it read, and with it the connection, for the
        // rest of the run: the connection closes while Qt SQL is still there.
        m_globals->conn->close();
        objecteArrel().dataset.reset();
        objecteArrel().globals.reset();
        GlobalsTest::TearDown();
    }

    platform::Database &db() { return *m_globals->conn; }

    // A new record being edited, whose metaset language has the code.
    void useLanguage(const char *code)
    {
        GlobalsPtr editing = m_globals->Clone();
        for (const CodeElementPtr &e : m_globals->languageCode->items()) {
            if (e->definition == QLatin1String(code))
                editing->idiomaDelMetaset = e;
        }
        auto record = std::make_shared<md_metadata>();
        record->Inicialitzar(editing);
        record->language = editing->idiomaDelMetaset;
        record->identificationInfo->Add(std::make_shared<MD_Identification>());
        objecteArrel().dataset = record;
    }

    KeywordCollectionPtr keywordsOfType(qint64 type) const
    {
        return objecteArrel().dataset->identificationInfo->Item(1)->descriptiveKeywords->llistaDelTipus(type);
    }

    // Puts the stored entries into the record's list of their type, as a loaded metaset holds them.
    void hold(qint64 type, std::initializer_list<qint64> ids)
    {
        for (qint64 id : ids) {
            auto keyword = std::make_shared<isoKeyword>();
            keyword->Inicialitzar(objecteArrel().dataset->globals);
            keyword->Load(id);
            keywordsOfType(type)->Add(keyword);
        }
    }

    QStringList heldIds(qint64 type) const
    {
        QStringList ids;
        for (const KeywordPtr &k : keywordsOfType(type)->items())
            ids << QString::number(k->id);
        return ids;
    }

    static QStringList lines(const QListWidget &list)
    {
        QStringList all;
        for (int i = 0; i < list.count(); ++i)
            all << list.item(i)->text();
        return all;
    }
};

} // namespace kelmo::test
