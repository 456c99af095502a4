/*
 * Checks how browse graphics are validated, stored and written to XML, alone and through their
 * collection. What ties the cases together is whether a graphic is in use: one with nothing given
 * passes validation, gets no row and gets no element. The storage case saves a list under the key
 * 7, reads it back into a second collection so that the comparison goes through the database, and
 * deletes through a third one that never loaded anything.
 */
#include "IdentificationFixture.h"
#include "model/identification/MD_BrowseGraphicCollection.h"

using namespace kelmo;

namespace {

class BrowseGraphicTest : public test::IdentificationTest {
protected:
    BrowseGraphicPtr graphic(const char *file, const char *type = "", const char *description = "") const
    {
        auto g = make<MD_BrowseGraphic>();
        g->setfileName(QString::fromUtf8(file));
        g->setfileType(QString::fromUtf8(type));
        g->fileDescription->setTXT(QString::fromUtf8(description));
        return g;
    }

    // Counts over the whole table, whichever graphic the texts belong to, so an exact number holds
    // only while a test stores nothing else there.
    qint64 versions() const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'MD_BROWSEGRAPHIC'"));
    }
};

TEST_F(BrowseGraphicTest, AGraphicInUseNeedsAFileName)
{
    // A file type or a description puts the graphic in use, and only then is the missing file name
    // reported, once and on the file name's field.
    const struct {
        const char *what;
        BrowseGraphicPtr graphic;
        QStringList reports;
    } cases[] = {
        {"nothing given", graphic(""), {}},
        {"a file name", graphic("mapa.png"), {}},
        {"only a file type", graphic("", "PNG"), {"IDENTIFICATION_7@i2401"}},
        {"only a description", graphic("", "", "Vista general"), {"IDENTIFICATION_7@i2401"}},
    };
    auto list = make<MD_BrowseGraphicCollection>();
    EXPECT_TRUE(list->Validar());
    for (const auto &c : cases) {
        EXPECT_EQ(c.graphic->Validar(), c.reports.isEmpty()) << c.what;
        // Reading the reports also empties them, so each case sees its own and the list's
        // validation after the loop starts from none.
        EXPECT_EQ(reported(), c.reports) << c.what;
        list->Add(c.graphic);
    }
    EXPECT_FALSE(list->Validar());
    EXPECT_EQ(reported().size(), 2) << "every graphic is validated";
}

TEST_F(BrowseGraphicTest, GraphicsInUseAreStoredWithTheirLanguageVersionsAndDeletedWithThem)
{
    auto list = make<MD_BrowseGraphicCollection>();
    auto unused = graphic("");
    // The only text is in Spanish. It must not put the graphic in use, and it must not leave a
    // text row behind when the list is saved.
    unused->fileDescription->setTXT(QStringLiteral("Només en castellà"), QStringLiteral("es"));
    list->Add(unused);
    // The apostrophes in the name and the description would end an SQL literal early if the values
    // were pasted unescaped into the statement.
    list->Add(graphic("l'ortofoto.png", "PNG", "Vista d'ocell"));
    list->Item(2)->fileDescription->setTXT(QStringLiteral("Vista de pájaro"), QStringLiteral("es"));
    list->Add(graphic("mapa.jpg"));
    list->Gravar(7);
    EXPECT_EQ(unused->id, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_BROWSEGRAPHIC WHERE DATAIDENT_ID = 7")), 2);
    EXPECT_EQ(versions(), 1) << "nothing of a graphic not in use is stored";

    auto loaded = make<MD_BrowseGraphicCollection>();
    loaded->Load(7);
    ASSERT_EQ(loaded->Count(), 2);
    // Items count from 1. The unused graphic left no gap, so the second graphic added is the first
    // one loaded.
    const BrowseGraphicPtr g = loaded->Item(1);
    EXPECT_EQ(g->FileName, QStringLiteral("l'ortofoto.png"));
    EXPECT_EQ(g->fileType, QStringLiteral("PNG"));
    EXPECT_EQ(g->fileDescription->getTXT(), QStringLiteral("Vista d'ocell"));
    EXPECT_EQ(g->fileDescription->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Vista de pájaro"));
    EXPECT_EQ(loaded->Item(2)->FileName, QStringLiteral("mapa.jpg"));

    const BrowseGraphicPtr untouched = graphic("x.png");
    // An identifier without a row leaves the fields as they were instead of clearing them.
    untouched->Load(999);
    EXPECT_EQ(untouched->FileName, QStringLiteral("x.png"));

    // The deletion has only the key to go by, since this collection is new and holds no graphics.
    make<MD_BrowseGraphicCollection>()->Borrar(7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_BROWSEGRAPHIC")), 0);
    EXPECT_EQ(versions(), 0);
}

TEST_F(BrowseGraphicTest, EachGraphicInUseIsOneElementInListOrder)
{
    auto list = make<MD_BrowseGraphicCollection>();
    list->Add(graphic("a.png"));
    list->Add(graphic(""));
    list->Add(graphic("b.png", "PNG", "Vista"));
    list->fillXMLElement(m_root, QStringLiteral("graphicOverview"));
    EXPECT_EQ(body(),
        QStringLiteral("<graphicOverview><MD_BrowseGraphic><fileName><gco:CharacterString>a.png</gco:CharacterString>"
                       "</fileName></MD_BrowseGraphic></graphicOverview>"
                       "<graphicOverview><MD_BrowseGraphic><fileName><gco:CharacterString>b.png</gco:CharacterString>"
                       "</fileName><fileDescription><gco:CharacterString>Vista</gco:CharacterString></fileDescription>"
                       "<fileType><gco:CharacterString>PNG</gco:CharacterString></fileType></MD_BrowseGraphic>"
                       "</graphicOverview>"));
}

} // namespace
