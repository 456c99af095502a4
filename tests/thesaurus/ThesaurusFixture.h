/*
 * Prepares the state that the thesaurus tests share and turns database rows and widget contents
 * into plain strings they can compare. Set-up runs from the base fixture through the globals to
 * the language, since the language is looked up in a list the globals hold. The source connection
 * and the thesaurus language live outside the fixture, in the thesaurus functions, so tear-down
 * resets both before the base fixture goes. The readers go through the globals' current connection
 * and change nothing.
 */
#pragma once

#include "core/GlobalsFixture.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"

#include <QComboBox>
#include <QTreeWidget>

namespace kelmo::test {

namespace thesaurus = Funcions_Manteniment_Thesaurus;

// The default database opened with its code lists, the thesaurus lists in Catalan and no source
// database.
class ThesaurusTest : public GlobalsTest {
protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        setLanguage("ca");
    }

    void TearDown() override
    {
        // Both are set back to null so that the next test in the same process doesn't start with
        // this one's source or language.
        thesaurus::setConnOrigen(nullptr);
        thesaurus::EstablirIdiomaThesaurus(nullptr);
        GlobalsTest::TearDown();
    }

    void setLanguage(const char *code)
    {
        for (const CodeElementPtr &e : m_globals->languageCode->items()) {
            if (e->definition == QLatin1String(code)) {
                thesaurus::EstablirIdiomaThesaurus(e);
                return;
            }
        }
        // A code absent from the list still gets an element, one with only its definition set, so
        // a test can choose a language the database doesn't have.
        auto other = std::make_shared<isoCodeListElement>();
        other->definition = QString::fromLatin1(code);
        thesaurus::EstablirIdiomaThesaurus(other);
    }

    // The connection is looked up at each call, so a test that replaces the globals' connection
    // has its later queries run on the new one.
    platform::Database &db() { return *m_globals->conn; }
    qint64 count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toLongLong(); }

    // Every row of the tables the thesaurus upkeep touches, as text: equal snapshots, equal rows.
    QString snapshot()
    {
        // Nulls are written as <null>, so a NULL that turns into an empty text changes the
        // snapshot; ordering by ID keeps row order from doing so.
        QString all;
        for (const char *table :
            {"CI_CITATION", "KEYWORDLIST", "KEYWORDS", "FEATURESLIST", "FEATURES", "FEA_CITATION"}) {
            platform::Cursor rows = db().query(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
            while (rows.next()) {
                all += QString::fromLatin1(table);
                for (int i = 0; i < rows.columnCount(); ++i)
                    all += QLatin1Char('|')
                        + (rows.value(i).isNull() ? QStringLiteral("<null>") : rows.value(i).toString());
                all += QLatin1Char('\n');
            }
        }
        return all;
    }

    // The records of the error log.
    QStringList logLines() const
    {
        return QString::fromUtf8(readFile(QStringLiteral("events.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The keywords of a thesaurus in ID order: "type:ca/es/en".
    QStringList keywords(qint64 thesaurusId)
    {
        // A NULL text and an empty one both come out as nothing here: 'pluja', '', 'rain' of type
        // 3 gives "3:pluja//rain".
        QStringList list;
        platform::Cursor rows = db().query(QStringLiteral("SELECT KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN "
                                                          "FROM KEYWORDLIST WHERE CITATION_ID = ? ORDER BY ID"),
            {thesaurusId});
        while (rows.next())
            list << QStringLiteral("%1:%2/%3/%4")
                        .arg(rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                            rows.value(3).toString());
        return list;
    }

    static QStringList comboItems(const QComboBox &combo)
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i) + QLatin1Char('=') + combo.itemData(i).toString();
        return items;
    }

    static QStringList treeRows(const QTreeWidget &list)
    {
        QStringList rows;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list.topLevelItem(i);
            QStringList cells;
            for (int c = 0; c < list.columnCount(); ++c)
                cells << item->text(c);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

} // namespace kelmo::test
