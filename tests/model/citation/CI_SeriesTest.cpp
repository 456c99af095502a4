/*
 * Follows a series from an empty object through saving, XML, loading, cloning and deleting, and
 * checks which stored references Load accepts. A series counts as given once one of its two texts
 * is filled in; before that, neither a row nor an XML element is produced.
 */
#include "model/citation/CI_Series.h"

#include "CitationFixture.h"

using namespace kelmo;

namespace {

class SeriesTest : public test::CitationTest { };

TEST_F(SeriesTest, StoredAndWrittenWhenEitherTextIsGiven)
{
    CI_Series series;
    series.Inicialitzar(m_globals);
    // Here -1 means that no row was written, so it must not be stored as a reference.
    EXPECT_EQ(series.Gravar(), -1) << "nothing to store";
    series.fillXMLElement(m_root, QStringLiteral("series"));
    EXPECT_TRUE(body().isEmpty());

    series.setissueIdentification(QStringLiteral("Full 289-2-2"));
    const qint64 id = series.Gravar();
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(value(QStringLiteral("SELECT NAME FROM CI_SERIES WHERE ID = 1")).isNull());
    series.fillXMLElement(m_root, QStringLiteral("series"));
    EXPECT_EQ(body(),
        QStringLiteral("<series><CI_Series><issueIdentification><gco:CharacterString>Full 289-2-2"
                       "</gco:CharacterString></issueIdentification></CI_Series></series>"));
    EXPECT_EQ(schemaErrorsOfWritten(QStringLiteral("series")), QStringList());

    CI_Series loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(QVariant(id));
    EXPECT_EQ(loaded.id, id);
    EXPECT_EQ(loaded.issueIdentification, QStringLiteral("Full 289-2-2"));
    EXPECT_TRUE(loaded.name.isEmpty());

    const auto copy = loaded.Clone();
    // The copy starts as unsaved with id 0, so saving it would not overwrite the original's row.
    EXPECT_EQ(copy->id, 0);
    copy->setname(QStringLiteral("Mapa topogràfic 1:5 000"));
    EXPECT_TRUE(loaded.name.isEmpty());

    loaded.Borrar();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_SERIES")), 0);
}

TEST_F(SeriesTest, AnEmptySeriesValueReadsNothingAndJunkIsAnError)
{
    m_globals->conn->execute(QStringLiteral("INSERT INTO CI_SERIES (ID, NAME) VALUES (1, 'Sèrie')"));
    // Null, zero and an empty text each mean no series, although row 1 exists.
    for (const QVariant &column : {QVariant(), QVariant(0), QVariant(QString())}) {
        CI_Series series;
        series.Inicialitzar(m_globals);
        series.Load(column);
        EXPECT_EQ(series.id, 0) << column.toString().toStdString();
        EXPECT_TRUE(series.name.isEmpty());
    }
    CI_Series series;
    series.Inicialitzar(m_globals);
    // Text that is not a number must throw, not be read as 1.
    EXPECT_THROW(series.Load(QStringLiteral("1 OR 1=1")), platform::RuntimeError);
    EXPECT_EQ(series.id, 0);
}

} // namespace
