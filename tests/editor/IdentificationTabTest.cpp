/*
 * Swaps whole metadata records into an open editor, moves them into the identification tab and
 * back, and compares both sides with what they held before. A test builds a record, hands it over
 * with edit(), fills the controls with load(), may change some of them, and stores them with
 * update(). That order matters, because the editor opens on another record and load() reads
 * whichever one is in place. shownValues() flattens the record and screen() the controls into
 * string lists, so one comparison covers a round trip.
 */
#include "EditorFixture.h"
#include "dialogs/DateField.h"
#include "editor/binding/Identification.h"
#include "editor/binding/Loader.h"
#include "editor/fields/CheckList.h"
#include "model/record/FullRecordFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The texts of a multilingual value in the three metadata languages.
QString languages(const VersioIdiomaticaPtr &value)
{
    // The texts come out in the order ca, es, en, so a value with three versions reads like "Nota
    // d'usuari/Nota d'usuari [es]/Nota d'usuari [en]". A lost or swapped version therefore changes
    // the string.
    QStringList texts;
    for (const char *code : {"ca", "es", "en"})
        texts << value->campIdiomatic.Item(QString::fromLatin1(code))->str;
    return texts.join(QLatin1Char('/'));
}

// Joins the ids in list order, so a reordered list counts as a difference too. An empty list gives
// an empty string, and a list holding just the element with id 3 gives "3".
QString ids(const CodeListPtr &list)
{
    QStringList texts;
    for (const CodeElementPtr &element : list->items())
        texts << QString::number(element->id);
    return texts.join(QLatin1Char(','));
}

// An unset value becomes "-" and a stored zero becomes "0", which keeps "not given" apart from a
// real 0. Doubles pass through QString::number with its default of six significant digits, so
// smaller differences go unnoticed here.
template<class T> QString number(const std::optional<T> &value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

// Every value of the first identification that its tab shows, each first part, with the texts of
// every language.
QStringList shownValues(const MD_Identification &identification)
{
    // Collections count from 1, so Item(1) is the first part. The parts are dereferenced without a
    // check, so the record must hold at least one status, resolution, box, extent, maintenance,
    // constraint and graphic, as well as the single objects read here.
    const MD_DataIdentification &detail = *identification.dataid;
    QStringList values {languages(identification.citation->title), languages(identification.Abstract),
        languages(identification.purpose), languages(identification.credit), languages(detail.environmentDescription),
        languages(detail.supplementalInformation), QString::number(identification.status->Item(1)->id),
        QString::number(identification.rolecode->id)};
    for (const ResponsiblePartyPtr &party : identification.pointOfContact->items())
        values << party->getDescription();
    values << ids(detail.spatialRepresentationType) << ids(detail.topicCategory) << ids(detail.language)
           << QString::number(detail.characterSet->id) << number(detail.spatialResolution->Item(1)->denominator);
    const BoundingBoxPtr box = detail.geographicBox->Item(1);
    values << number(box->northBoundLatitude) << number(box->southBoundLatitude) << number(box->westBoundLongitude)
           << number(box->eastBoundLongitude);
    const ExtentPtr extent = detail.extent->Item(1);
    values << languages(extent->description) << extent->temporalExtent_begin.toString(Qt::ISODate)
           << extent->temporalExtent_end.toString(Qt::ISODate) << number(extent->verticalExtent_minimum)
           << number(extent->verticalExtent_maximum) << extent->verticalExtent_units << extent->verticalExtent_epsgCode;
    values << languages(detail.aggregateDataSetName->title) << detail.aggregateDataSetIdentifier
           << QString::number(detail.associationType->id) << QString::number(detail.initiativeType->id);
    const MaintenanceInformationPtr maintenance = identification.resourceMaintenance->Item(1);
    values << QString::number(maintenance->maintenanceAndUpdateFrequency->id) << languages(maintenance->maintenanceNote)
           << maintenance->dateOfNextUpdate.toString(Qt::ISODate);
    const ConstraintsPtr constraint = identification.resourceConstraints->Item(1);
    values << languages(constraint->useLimitation) << constraint->subClasse()->getType();
    // The type name is already in the list, and the cast adds the fields of whichever kind is
    // stored. A constraint that changed kind thus differs both in its name and in the values that
    // follow.
    if (const auto legal = std::dynamic_pointer_cast<MD_LegalConstraints>(constraint->subClasse()))
        values << ids(legal->accessConstraints) << ids(legal->useConstraints) << languages(legal->otherConstraints);
    if (const auto security = std::dynamic_pointer_cast<MD_SecurityConstraints>(constraint->subClasse()))
        values << QString::number(security->classification->id) << languages(security->userNote)
               << security->classificationSystem << security->handlingDescription;
    const BrowseGraphicPtr graphic = identification.graphicOverview->Item(1);
    values << graphic->FileName << graphic->fileType << languages(graphic->fileDescription);
    return values;
}

// Fixture that opens one editor per test and wraps the loader, the write-back and the control
// lookups in short helpers. The helpers are const because they change the editor and the record
// behind the pointer, not the fixture itself.
class IdentificationTabTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_editor = show(100001);
        // A fatal failure in SetUp keeps the test body from running, so the helpers can use
        // m_editor without a null check.
        ASSERT_TRUE(m_editor);
    }

    const GlobalsPtr &globals() const { return m_editor->context().globals(); }

    // Puts the record into the editor in place of the one it opened on.
    void edit(const MetadataPtr &record) const
    {
        // The record is reachable through the editor's context and through the root object. Both
        // are pointed at the same one, otherwise code reading one path would work on a different
        // record than code reading the other.
        m_editor->context().dataset = record;
        objecteArrel().dataset = record;
    }
    MetadataPtr fullRecord() const { return FullRecordBuilder(globals()).build(); }
    MetadataPtr emptyRecord() const
    {
        // Inicialitzar gets the globals of the open editor, so the bare record is set up with the
        // same code lists the tab uses.
        auto record = std::make_shared<md_metadata>();
        record->Inicialitzar(globals());
        return record;
    }

    // Runs the loader directly, without switching tabs, so a test decides exactly when the
    // controls are filled.
    void load() const { Loader::LoadIdentification(*m_editor); }
    void update() const { Funcions_Identification::IdUpdate(*m_editor); }

    // Finds a control by object name and type. A wrong name or type throws with the name in the
    // message, which GoogleTest reports as a failure of that test, instead of a null dereference
    // that would end the whole run.
    template<class W> W &control(const QString &name) const
    {
        W *found = m_editor->control<W>(name);
        if (!found)
            throw std::runtime_error(name.toStdString());
        return *found;
    }
    QString text(const QString &name) const { return control<QLineEdit>(name).text(); }
    QString memo(const QString &name) const { return control<QPlainTextEdit>(name).toPlainText(); }
    QString combo(const QString &name) const { return control<QComboBox>(name).currentText(); }
    // Rows count from 0 while the ids and the collections count from 1, so row 2 of a list can
    // stand for id 3.
    QList<int> checked(const QString &name) const { return control<fields::CheckList>(name).selectedRows(); }
    bool option(int index) const
    {
        return control<QRadioButton>(QStringLiteral("optButConstraintType(%1)").arg(index)).isChecked();
    }
    // isHidden() tells whether the frame itself was hidden. isVisible() would also be false when a
    // parent is not on screen, for instance while another tab is in front.
    bool frameShown(const char *name) const { return !control<QGroupBox>(QString::fromLatin1(name)).isHidden(); }

    // What the tab shows in its boxes, combos and check lists.
    QStringList screen() const
    {
        // Entries have the form name=value, so a mismatch between two snapshots names the control
        // that changed.
        QStringList shown;
        // Line edits are filtered by name, since findChildren() searches the whole editor,
        // including line edits nested in other widgets. The other control types below are taken
        // whatever they are called.
        for (QLineEdit *box : m_editor->findChildren<QLineEdit *>())
            if (box->objectName().contains(QLatin1String("Id_")) || box->objectName().startsWith(QLatin1String("txt_")))
                shown << box->objectName() + QLatin1Char('=') + box->text();
        for (QPlainTextEdit *box : m_editor->findChildren<QPlainTextEdit *>())
            shown << box->objectName() + QLatin1Char('=') + box->toPlainText();
        for (QComboBox *box : m_editor->findChildren<QComboBox *>())
            shown << box->objectName() + QLatin1Char('=') + box->currentText();
        for (fields::CheckList *list : m_editor->findChildren<fields::CheckList *>()) {
            QStringList rows;
            for (int row : list->selectedRows())
                rows << QString::number(row);
            shown << list->objectName() + QLatin1Char('=') + rows.join(QLatin1Char(','));
        }
        // A date field without a date yields an invalid QDate, whose text is empty, so "no date"
        // is compared like any other value.
        for (dialogs::DateField *date : m_editor->findChildren<dialogs::DateField *>())
            shown << date->objectName() + QLatin1Char('=') + date->date().value_or(QDate()).toString(Qt::ISODate);
        // Sorting makes the snapshot independent of the order in which the widgets were created.
        shown.sort();
        return shown;
    }

    // Builds the text a keyword box shows, the count followed by the translated word, so the tests
    // don't depend on the interface language.
    QString keywordsText(int count) const
    {
        return QStringLiteral("%1 %2").arg(count).arg(textosIdioma().Item(QStringLiteral("textKeywords")));
    }

    // Set in SetUp and used by nearly all the helpers; null before that.
    frm_MD_Metadata *m_editor = nullptr;
};

// Loads a complete record and stores it untouched, twice over. Nothing was typed, so neither the
// record nor the screen may differ afterwards, and a fault that builds up with repetition would
// show in the second round.
TEST_F(IdentificationTabTest, AFullRecordComesBackWhole)
{
    const MetadataPtr record = fullRecord();
    edit(record);
    const MD_Identification &identification = *record->identificationInfo->Item(1);
    // Taken before the first load, so a value the loader itself alters counts as a difference as
    // well.
    QStringList before = shownValues(identification);
    load();

    EXPECT_EQ(memo(QStringLiteral("txt_Id_Abstract")), QStringLiteral("Resum del mapa"));
    EXPECT_EQ(text(QStringLiteral("txt_Id_Citation")), QStringLiteral("Mapa topogràfic"));
    EXPECT_EQ(text(QStringLiteral("txt_Id_PointOfContact")), identification.pointOfContact->Item(1)->getDescription());
    EXPECT_EQ(combo(QStringLiteral("cb_Id_Status")),
        globals()->progressCode->getbyId(1)->getName(*globals()->idiomaDelMetaset));
    // The rows are zero-based: the first and the sixth topic category are ticked.
    EXPECT_EQ(checked(QStringLiteral("checkedlist_Id_TopicCategoryCode")), QList<int>({0, 5}));
    // 0 is a value: the Greenwich meridian and a height of 0 m are shown.
    EXPECT_EQ(text(QStringLiteral("txt_Id_W")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("txt_extent(0)")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("txt_Id_EquivalentScale")), QStringLiteral("5000"));
    EXPECT_EQ(combo(QStringLiteral("cb_extent_VSR")), QStringLiteral("Alicante height, EPSG:5782"));
    EXPECT_TRUE(option(0));
    EXPECT_TRUE(frameShown("frameLegalConstraints"));
    EXPECT_FALSE(frameShown("frameSecurityConstraints"));
    EXPECT_EQ(memo(QStringLiteral("txt_id_RC_OtherConstraints")), QStringLiteral("Altres restriccions de recurs"));
    EXPECT_EQ(text(QStringLiteral("txt_Id_File")), QStringLiteral("vista.png"));
    EXPECT_EQ(text(QStringLiteral("txt_key(4)")), keywordsText(2));
    EXPECT_EQ(text(QStringLiteral("txt_key(0)")), keywordsText(0));
    // The screen as filled from the untouched record, kept for comparison with the load that
    // follows the write-back.
    const QStringList firstScreen = screen();

    update();
    // Of several status values the first is shown and written back; the others are kept.
    EXPECT_EQ(identification.status->Count(), 2);
    EXPECT_EQ(shownValues(identification), before);
    EXPECT_EQ(identification.resourceConstraints->Count(), 2) << "the second constraint stays as it was";

    // This load reads what update() has just written. An equal screen shows that the stored form
    // can be read back without loss, including controls that shownValues() has no counterpart for.
    load();
    EXPECT_EQ(screen(), firstScreen);
    update();
    EXPECT_EQ(shownValues(identification), before);
    EXPECT_FALSE(log().contains(QStringLiteral("LoadIdentification")));
    EXPECT_FALSE(log().contains(QStringLiteral("IdUpdate")));
}

// Starts from a record with no identification of its own and checks first the defaults on the
// screen, then what storing them creates. Parts made on the way must exist once, however often the
// tab is stored.
TEST_F(IdentificationTabTest, ARecordWithoutIdentificationGetsOneWithTheDefaultsAndEachPartOnce)
{
    const MetadataPtr record = emptyRecord();
    edit(record);
    load();
    // Loading alone creates the identification. The assertion is fatal because the later Item(1)
    // calls rely on it.
    ASSERT_EQ(record->identificationInfo->Count(), 1);
    EXPECT_EQ(text(QStringLiteral("txt_Id_PointOfContact")),
        textosIdioma().Item(QStringLiteral("frm_MD_Metadata.senseContacte")));
    // Role 7 is the default. It is compared by its name in the language of the metaset here, and
    // by its id once the record is written.
    EXPECT_EQ(
        combo(QStringLiteral("cb_Id_Role")), globals()->rolecode->getbyId(7)->getName(*globals()->idiomaDelMetaset));
    for (const char *name :
        {"cb_Id_Status", "cb_Id_CharacterSet", "cb_Id_RC_Classification", "cb_Id_RM_MaintenanceAndUpdateFrequency"})
        EXPECT_EQ(control<QComboBox>(QString::fromLatin1(name)).currentIndex(), 0) << name;
    for (const char *name : {"checkList_Id_SpatialRepresentation", "checkedlist_Id_TopicCategoryCode",
             "lst_Id_Language", "lst_ID_AccessConstraints", "lst_ID_UseConstraints"})
        EXPECT_TRUE(checked(QString::fromLatin1(name)).isEmpty()) << name;
    for (int box = 0; box < 5; ++box)
        EXPECT_EQ(text(QStringLiteral("txt_key(%1)").arg(box)), keywordsText(0));
    EXPECT_TRUE(option(0));
    EXPECT_TRUE(frameShown("frameLegalConstraints"));
    // Index -1 means that no row is selected, which differs from the blank first row. After the
    // write-back the code is still empty.
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cb_extent_VSR")).currentIndex(), -1);

    // Stored twice on purpose: a write-back that added a part instead of reusing the first one
    // would leave a count of 2 in the checks below.
    update();
    update();
    ASSERT_EQ(record->identificationInfo->Count(), 1);
    const MD_Identification &identification = *record->identificationInfo->Item(1);
    const MD_DataIdentification &detail = *identification.dataid;
    EXPECT_EQ(identification.resourceConstraints->Count(), 1);
    EXPECT_EQ(identification.resourceMaintenance->Count(), 1);
    EXPECT_EQ(identification.graphicOverview->Count(), 1);
    EXPECT_EQ(detail.spatialResolution->Count(), 1);
    EXPECT_EQ(detail.geographicBox->Count(), 1);
    EXPECT_EQ(detail.extent->Count(), 1);
    EXPECT_EQ(identification.rolecode->id, 7);
    ASSERT_EQ(identification.status->Count(), 1);
    // The untouched status combo stands on row 0 and is stored as an element with id -1, so the
    // list has one entry rather than none.
    EXPECT_EQ(identification.status->Item(1)->id, -1);
    const auto legal
        = std::dynamic_pointer_cast<MD_LegalConstraints>(identification.resourceConstraints->Item(1)->subClasse());
    ASSERT_TRUE(legal);
    // Counts can't be negative, so a sum of 0 means that both lists are empty.
    EXPECT_EQ(legal->accessConstraints->Count() + legal->useConstraints->Count(), 0);
    // Empty number boxes leave the optional unset. A 0 here would turn "not given" into a value.
    EXPECT_FALSE(detail.spatialResolution->Item(1)->denominator);
    EXPECT_FALSE(detail.geographicBox->Item(1)->westBoundLongitude);
    EXPECT_TRUE(detail.extent->Item(1)->verticalExtent_epsgCode.isEmpty());
}

// Follows one constraint from security to legal and back. The chosen option decides which kind is
// stored, while the controls of the other kind must hold their contents until they are needed
// again.
TEST_F(IdentificationTabTest, TheKindStoredIsTheKindShownAndTheOtherKindKeepsItsControls)
{
    const MetadataPtr record = fullRecord();
    MD_Identification &identification = *record->identificationInfo->Item(1);
    // Removing the first of the two constraints moves the second up to position 1, the one the tab
    // shows.
    identification.resourceConstraints->Remove(1); // the security constraint comes first
    edit(record);
    load();
    EXPECT_TRUE(option(1));
    EXPECT_TRUE(frameShown("frameSecurityConstraints"));
    EXPECT_FALSE(frameShown("frameLegalConstraints"));
    EXPECT_TRUE(checked(QStringLiteral("lst_ID_AccessConstraints")).isEmpty());
    EXPECT_EQ(memo(QStringLiteral("txt_Id_RC_UserNote")), QStringLiteral("Nota d'usuari"));
    EXPECT_EQ(text(QStringLiteral("txt_Id_Constraints(0)")), QStringLiteral("Sistema intern"));
    EXPECT_EQ(text(QStringLiteral("txt_Id_Constraints(1)")), QStringLiteral("Tractament restringit"));
    const QString classification = combo(QStringLiteral("cb_Id_RC_Classification"));
    EXPECT_FALSE(classification.isEmpty());

    // The shared pointer keeps hold of the same constraint through both changes. Its subClasse()
    // is asked for again after each update, because the part behind it is replaced when the kind
    // changes.
    const ConstraintsPtr constraint = identification.resourceConstraints->Item(1);
    Funcions_Identification::activaTipusRestriccio(0, *m_editor);
    // Row 2 is the third use constraint and comes back below as id 3. The access list is left
    // alone and must stay empty.
    control<fields::CheckList>(QStringLiteral("lst_ID_UseConstraints")).setRowSelected(2, true);
    update();
    const auto legal = std::dynamic_pointer_cast<MD_LegalConstraints>(constraint->subClasse());
    ASSERT_TRUE(legal) << "the legal option makes a legal constraint";
    EXPECT_EQ(ids(legal->useConstraints), QStringLiteral("3"));
    EXPECT_EQ(legal->accessConstraints->Count(), 0);
    // The security controls keep their values while the legal kind is stored.
    EXPECT_EQ(memo(QStringLiteral("txt_Id_RC_UserNote")), QStringLiteral("Nota d'usuari"));

    // The stored part is a legal one at this point, so the security values checked next can't come
    // from it; they have to come from the controls.
    Funcions_Identification::activaTipusRestriccio(1, *m_editor);
    update();
    const auto security = std::dynamic_pointer_cast<MD_SecurityConstraints>(constraint->subClasse());
    ASSERT_TRUE(security);
    EXPECT_EQ(security->classification->getName(*globals()->idiomaDelMetaset), classification);
    EXPECT_EQ(security->classificationSystem, QStringLiteral("Sistema intern"));
    EXPECT_EQ(security->handlingDescription, QStringLiteral("Tractament restringit"));
    // The box displays a single language, yet the Spanish and English texts return as well. The
    // versions must therefore outlast the time the legal kind was stored, not just the visible
    // text.
    EXPECT_EQ(languages(security->userNote), QStringLiteral("Nota d'usuari/Nota d'usuari [es]/Nota d'usuari [en]"));
}

// Checks how the combo of vertical reference systems turns a stored code into a row and the row
// into a code again, including codes the catalogue doesn't have.
TEST_F(IdentificationTabTest, AVerticalCodeIsKeptUnlessAnotherRowIsChosen)
{
    // Row 0 is the blank one, shown as two spaces and stored as an empty code, and row 1 is
    // Alicante. Code 9999 is not in the catalogue: left alone it shows "EPSG:9999" and is written
    // back as 9999, but with row 1 chosen it becomes 5782.
    const struct {
        const char *name;
        const char *stored;
        int chosenRow; // -2: the row the load selected
        const char *shown;
        const char *written;
    } kCases[] = {
        {"a code of the catalogue selects its row", "5773", -2, "EGM96 height, EPSG:5773", "5773"},
        {"a code missing from the catalogue has a row of its own", "9999", -2, "EPSG:9999", "9999"},
        {"the blank row stores the empty code", "9999", 0, "  ", ""},
        {"another row stores its code", "9999", 1, "Alicante height, EPSG:5782", "5782"},
        {"an empty code selects no row and stays empty", "", -2, "", ""},
    };
    // The cases share one editor, so a row added for 9999 in one case must not disturb the next.
    // The record is new each time.
    for (const auto &c : kCases) {
        const MetadataPtr record = emptyRecord();
        auto identification = std::make_shared<MD_Identification>();
        record->identificationInfo->Add(identification);
        auto extent = std::make_shared<EX_Extent>();
        identification->dataid->extent->Add(extent);
        extent->verticalExtent_epsgCode = QString::fromLatin1(c.stored);
        edit(record);
        load();
        auto &systems = control<QComboBox>(QStringLiteral("cb_extent_VSR"));
        // The marker is -2 because -1 already has a meaning for a combo box, namely no current
        // row.
        if (c.chosenRow != -2)
            systems.setCurrentIndex(c.chosenRow);
        // Compared before the write-back. The text also tells no selection, an empty string, from
        // the blank row with its two spaces.
        EXPECT_EQ(systems.currentText(), QString::fromLatin1(c.shown)) << c.name;
        update();
        EXPECT_EQ(extent->verticalExtent_epsgCode, QString::fromLatin1(c.written)) << c.name;
    }
}

// Checks the counts in the keyword boxes and that a keyword type without a box is logged instead
// of upsetting the load.
TEST_F(IdentificationTabTest, KeywordBoxesFollowTheTypesEnglishNamesAndAnUnknownTypeIsLogged)
{
    const MetadataPtr record = fullRecord();
    const MD_Identification &identification = *record->identificationInfo->Item(1);
    // The full record already has two theme keywords, as the first test shows with its "2" in box
    // 4. Ten more make the 12 expected below.
    for (int n = 0; n < 10; ++n) {
        auto keyword = std::make_shared<isoKeyword>();
        keyword->id = 100 + n;
        keyword->keyword = QStringLiteral("tema %1").arg(n);
        identification.descriptiveKeywords->keyword_theme->Add(keyword);
    }
    auto strange = std::make_shared<isoCodeListElement>();
    // The first text, "habitat", is the one the log message quotes; the accented forms are the
    // names in the other languages.
    strange->posarValors(99, QStringLiteral("habitat"), QString(), QStringLiteral("Hàbitat"), QString(),
        QStringLiteral("Hábitat"), QString());
    globals()->keywordTypeCode->Add(strange);
    edit(record);
    load();
    // Positions count from 1, so removing at Count() takes off the type just added. It goes before
    // the checks, so that a failing one can't leave it in the list.
    globals()->keywordTypeCode->Remove(globals()->keywordTypeCode->Count());
    EXPECT_EQ(text(QStringLiteral("txt_key(4)")), keywordsText(12));
    EXPECT_EQ(text(QStringLiteral("txt_key(2)")), keywordsText(0));
    EXPECT_EQ(log().count(QStringLiteral("Loader: Tipus Keyword Desconegut: >habitat<")), 1);
}

// Types one unreadable number, one with a thousands separator and one empty box. The three must
// end differently: kept and reported, converted, and cleared.
TEST_F(IdentificationTabTest, ARefusedNumberKeepsTheRecordsValueAndIsReportedUnderItsField)
{
    const MetadataPtr record = fullRecord();
    edit(record);
    load();
    control<QLineEdit>(QStringLiteral("txt_Id_N")).setText(QStringLiteral("12abc"));
    // The point groups thousands in the scale box, so "25.000" is stored as 25000 and not as 25.
    control<QLineEdit>(QStringLiteral("txt_Id_EquivalentScale")).setText(QStringLiteral("25.000"));
    control<QLineEdit>(QStringLiteral("txt_extent(1)")).setText(QString());
    update();
    const MD_DataIdentification &detail = *record->identificationInfo->Item(1)->dataid;
    // The exact comparison is sound because 42.9 is the value the record had before, not the
    // result of a calculation.
    EXPECT_EQ(detail.geographicBox->Item(1)->northBoundLatitude, 42.9);
    EXPECT_EQ(detail.spatialResolution->Item(1)->denominator, 25000);
    EXPECT_FALSE(detail.extent->Item(1)->verticalExtent_maximum) << "an empty box is a value not given";
    const auto &refused = m_editor->typedRefusals.refusals();
    // The whole key list is compared, which also proves that the scale and the emptied box were
    // not reported.
    ASSERT_EQ(refused.keys(), QStringList({QStringLiteral("txt_Id_N")}));
    EXPECT_EQ(refused.value(QStringLiteral("txt_Id_N")).fieldId, ConstantsControls().CT_IDENT_EXTENSION_BBOX);
}

TEST_F(IdentificationTabTest, ABoxAcrossThe180DegreeMeridianIsTakenAsTypedAndPasses)
{
    const MetadataPtr record = fullRecord();
    edit(record);
    load();
    const struct {
        const char *west;
        bool valid;
    } cases[] = {{"178,2", true}, {"190", false}};
    // West is typed with a decimal comma and the other three with a point, so both forms have to
    // be read as decimals in these boxes.
    for (const auto &c : cases) {
        control<QLineEdit>(QStringLiteral("txt_Id_W")).setText(QString::fromLatin1(c.west));
        control<QLineEdit>(QStringLiteral("txt_Id_E")).setText(QStringLiteral("-178.9"));
        control<QLineEdit>(QStringLiteral("txt_Id_N")).setText(QStringLiteral("-15.9"));
        control<QLineEdit>(QStringLiteral("txt_Id_S")).setText(QStringLiteral("-19.2"));
        update();
        const EX_GeographicBoundingBox &box = *record->identificationInfo->Item(1)->dataid->geographicBox->Item(1);
        EXPECT_EQ(box.eastBoundLongitude, -178.9) << c.west;
        // 190 is a readable number and is stored, but it lies outside the range of a longitude, so
        // the validation of the box turns it down.
        EXPECT_EQ(box.Validar(), c.valid) << c.west;
    }
    // Nothing was refused, not even 190: reading a number and judging its range are separate
    // steps.
    EXPECT_TRUE(m_editor->typedRefusals.refusals().isEmpty());
}

} // namespace
