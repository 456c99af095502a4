#include "frm_MD_Metadata.h"

#include "EditorDesign.h"
#include "Funcions_Metadata.h"
#include "NavigationTree.h"
#include "TabBinding.h"
#include "ValidationTree.h"
#include "binding/Commands.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/isoCodeList.h"
#include "core/isoCodeListElement.h"
#include "core/isoVariablesGlobals.h"
#include "dialogs/DateField.h"
#include "dialogs/LanguageButton.h"
#include "dialogs/WriteGuard.h"
#include "fields/CheckList.h"
#include "fields/FocusHelp.h"
#include "fields/ShownState.h"
#include "model/record/iso19115.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "model/record/md_metadata.h"
#include "platform/CommandUnderWay.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/ProportionalLayout.h"
#include "platform/widgets/WrappedRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSet>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cmath>

namespace kelmo {

namespace {

using editor::Kind;

constexpr int kTwipsPerPixel = 15;

int px(int twips)
{
    return int(std::lround(double(twips) / kTwipsPerPixel));
}

QRect pixels(const QRect &twips)
{
    return {px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())};
}

// The style draws a frame's top line below its caption, where the design drew it through the
// caption: the controls in a frame stand this much lower, clear of that line, and the frame is
// this much higher to hold them.
constexpr int kFrameCaptionDrop = 4;

// A caption longer than its label, check box, option button or frame is written smaller, down to a
// size still read with ease, so that it reads whole in every language.
void fitCaption(QWidget *control)
{
    constexpr double kSmallest = 6.75;
    QString caption;
    int room = control->width();
    if (auto *label = qobject_cast<QLabel *>(control); label && !label->wordWrap()) {
        caption = label->text();
    } else if (qobject_cast<QCheckBox *>(control) || qobject_cast<QRadioButton *>(control)) {
        caption = static_cast<QAbstractButton *>(control)->text().remove(QLatin1Char('&'));
        room -= 22; // the box or circle beside the text
    } else if (auto *frame = qobject_cast<QGroupBox *>(control)) {
        caption = frame->title();
        room -= 16;
    }
    if (caption.isEmpty())
        return;
    QFont font = control->font();
    while (QFontMetrics(font).horizontalAdvance(caption) + 2 > room && font.pointSizeF() > kSmallest)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    if (font == control->font())
        return;
    // A frame's smaller face is for its caption only, not for the controls inside it.
    if (auto *frame = qobject_cast<QGroupBox *>(control)) {
        const QFont inner = frame->font();
        frame->setFont(font);
        for (QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->testAttribute(Qt::WA_SetFont))
                child->setFont(inner);
        }
        return;
    }
    control->setFont(font);
}

// Where a control stands in its container, in pixels.
QRect placement(const editor::ControlDesign &design)
{
    static const QSet<QString> frames = [] {
        QSet<QString> names;
        for (const editor::ControlDesign &d : editor::controlDesigns()) {
            if (d.kind == Kind::Frame)
                names.insert(QString::fromLatin1(d.name));
        }
        return names;
    }();
    QRect at = pixels(design.twips);
    if (frames.contains(QString::fromLatin1(design.container)))
        at.translate(0, kFrameCaptionDrop);
    if (design.kind == Kind::Frame)
        at.setHeight(at.height() + kFrameCaptionDrop);
    return at;
}

QPointer<frm_MD_Metadata> &openEditor()
{
    static QPointer<frm_MD_Metadata> editor;
    return editor;
}

std::function<void(bool)> &editModeSink()
{
    static std::function<void(bool)> sink;
    return sink;
}

// "tabMD:3" names page 3 of tabMD.
bool splitPage(const QString &name, QString &tabs, int &index)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    tabs = name.left(colon);
    index = name.mid(colon + 1).toInt();
    return true;
}

QWidget *makeControl(const editor::ControlDesign &design, QWidget *parent)
{
    const QString name = QString::fromLatin1(design.name);
    QWidget *made = nullptr;
    switch (design.kind) {
    case Kind::Selector: {
        auto *combo = new QComboBox(parent);
        combo->setMaxVisibleItems(20);
        made = combo;
        break;
    }
    case Kind::Frame:
        made = new QGroupBox(parent);
        break;
    case Kind::Page:
        made = new QWidget(parent);
        break;
    case Kind::Tabs:
        made = new QTabWidget(parent);
        break;
    case Kind::TabStrip: {
        auto *strip = new QTabBar(parent);
        strip->setDrawBase(false);
        strip->setExpanding(false);
        made = strip;
        break;
    }
    case Kind::Label: {
        auto *label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        made = label;
        break;
    }
    case Kind::Text:
    case Kind::Hidden:
        made = new QLineEdit(parent);
        if (design.kind == Kind::Hidden)
            made->setVisible(false);
        break;
    case Kind::Memo: {
        // Tab moves on to the next field, as in the dialogs; a text holds no tab character.
        auto *memo = new QPlainTextEdit(parent);
        memo->setTabChangesFocus(true);
        made = memo;
        break;
    }
    case Kind::Help: {
        auto *help = new QPlainTextEdit(parent);
        help->setReadOnly(true);
        help->setTabChangesFocus(true);
        made = help;
        break;
    }
    case Kind::Combo: {
        auto *combo = new QComboBox(parent);
        combo->setMaxVisibleItems(20);
        made = combo;
        break;
    }
    case Kind::Date:
        // The pickers are made without a date; the opening gives each its default.
        made = new dialogs::DateField(parent, name);
        break;
    case Kind::List: {
        // A row longer than the list (a process step's description, a link) goes on over further
        // lines of the row, whole, never beyond the list's edge.
        auto *list = new QListWidget(parent);
        platform::wrapRows(list);
        made = list;
        break;
    }
    case Kind::CheckList:
        made = new fields::CheckList(parent);
        break;
    case Kind::Radio:
        made = new QRadioButton(parent);
        break;
    case Kind::Check:
        made = new QCheckBox(parent);
        break;
    case Kind::Button:
        made = new QPushButton(parent);
        break;
    case Kind::Progress:
        made = new QProgressBar(parent);
        break;
    case Kind::LangButton:
        made = new dialogs::LanguageButton(parent, name.mid(int(std::strlen("bLang_"))));
        break;
    case Kind::Image: {
        auto *image = new QLabel(parent);
        image->setAlignment(Qt::AlignCenter);
        image->setFrameShape(QFrame::StyledPanel);
        made = image;
        break;
    }
    case Kind::Tree:
    case Kind::FeatureTree:
    case Kind::SheetList:
    case Kind::ErrorList: {
        auto *tree = new QTreeWidget(parent);
        tree->setHeaderHidden(design.kind != Kind::SheetList);
        tree->setColumnCount(design.kind == Kind::ErrorList ? 2 : 1);
        if (design.kind == Kind::ErrorList || design.kind == Kind::SheetList) {
            tree->setRootIsDecorated(false);
            tree->setAllColumnsShowFocus(true);
        }
        // A series may hold hundreds of sheets of one line each: with rows of one height the list
        // lays out without measuring every row.
        if (design.kind == Kind::SheetList)
            tree->setUniformRowHeights(true);
        // The navigation tree is narrow: a name longer than its row goes on over further lines of
        // the row, whole, within the tree's width whatever its size.
        if (design.kind == Kind::Tree) {
            tree->setIndentation(12);
            platform::wrapTreeRows(tree);
        }
        made = tree;
        break;
    }
    }
    made->setObjectName(name);
    return made;
}

} // namespace

frm_MD_Metadata *frm_MD_Metadata::current()
{
    return openEditor().data();
}

bool frm_MD_Metadata::closeCurrent()
{
    frm_MD_Metadata *open = current();
    if (!open)
        return true;
    open->close();
    return current() != open;
}

void frm_MD_Metadata::setEditModeSink(std::function<void(bool)> sink)
{
    editModeSink() = std::move(sink);
}

frm_MD_Metadata *frm_MD_Metadata::ObrirMetasetEditor(
    QMdiArea *area, std::unique_ptr<EditContext> context, const QString &caption)
{
    if (!closeCurrent())
        return nullptr;
    auto *editor = new frm_MD_Metadata(std::move(context));
    openEditor() = editor;
    objecteArrel().dataset = editor->m_context->dataset;
    if (area)
        area->addSubWindow(editor);
    if (!trapErrors("frm_MD_Metadata.Form_Load()", [editor] { editor->Form_Load(); })) {
        QCoreApplication::processEvents();
        // The record was never shown: nothing of the user's is lost.
        editor->m_discardChanges = true;
        editor->close();
        return nullptr;
    }
    editor->setWindowTitle(caption);
    editor->show();
    editor->setDesignSize();
    if (area)
        area->setActiveSubWindow(editor);
    connect(editor, &QMdiSubWindow::aboutToActivate, editor,
        [editor] { trapErrors("frm_MD_Metadata.Form_Activate()", [editor] { editor->Form_Activate(); }); });
    trapErrors("frm_MD_Metadata.Form_Activate()", [editor] { editor->Form_Activate(); });
    editor->takeStoredForm();
    return editor;
}

frm_MD_Metadata::frm_MD_Metadata(std::unique_ptr<EditContext> context, QWidget *parent)
    : QMdiSubWindow(parent)
    , m_context(std::move(context))
    , m_content(new QWidget(this))
{
    setObjectName(QStringLiteral("frm_MD_Metadata"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_content->setObjectName(QStringLiteral("frm_MD_Metadata.content"));
    // The controls stand where the design puts them, in twips made for an 8.25-point sans-serif
    // face of narrow letters: a wider face would cut their texts in every language.
    QFont designFont(QStringLiteral("Liberation Sans"));
    designFont.setPointSizeF(8.25);
    m_content->setFont(designFont);
    setWidget(m_content);
    makeControls();
}

frm_MD_Metadata::~frm_MD_Metadata()
{
    // The window's base takes the focus away from its fields as it goes: the field help, which
    // answers with this window's record, is gone before then.
    delete m_focusHelp;
    m_focusHelp = nullptr;
    setEditMode(false);
}

void frm_MD_Metadata::makeControls()
{
    m_controls.reserve(int(editor::controlDesigns().size()));
    for (const editor::ControlDesign &design : editor::controlDesigns()) {
        const QString containerName = QString::fromLatin1(design.container);
        QWidget *container = containerName.isEmpty() ? m_content : m_controls.value(containerName);
        QWidget *made = makeControl(design, container);
        QString tabsName;
        int index = 0;
        if (design.kind == Kind::Page && splitPage(made->objectName(), tabsName, index)) {
            auto *tabs = qobject_cast<QTabWidget *>(m_controls.value(tabsName));
            tabs->insertTab(index, made, QString());
        } else {
            made->setGeometry(placement(design));
        }
        m_controls.insert(made->objectName(), made);
    }
    for (const editor::Caption &fixed : editor::fixedCaptions())
        setCaption(QString::fromLatin1(fixed.control), QString::fromUtf8(fixed.key));
    // The help pane shares its place with the error list; the strip below shows one of them.
    auto *strip = control<QTabBar>(QStringLiteral("TabStrip_Ajuda_Errors"));
    strip->addTab(QString());
    strip->addTab(QString());
    strip->setCurrentIndex(0);
    control(QStringLiteral("ListView_Errors"))->hide();
    connect(strip, &QTabBar::currentChanged, this, [this] {
        trapErrors("frm_MD_Metadata.TabStrip_Ajuda_Errors_Click()", [this] { TabStrip_Ajuda_Errors_Click(); });
    });
    connect(control<QTabWidget>(QStringLiteral("tabMD")), &QTabWidget::currentChanged, this,
        [this] { trapErrors("frm_MD_Metadata.tabMD_Click()", [this] { tabMD_Click(); }); });
    connect(control<QComboBox>(QStringLiteral("combo_HierarchyLevel")), &QComboBox::currentIndexChanged, this, [this] {
        trapErrors("frm_MD_Metadata.combo_HierarchyLevel_Click()", [this] { combo_HierarchyLevel_Click(); });
    });
    // A change of selection, by the user or by code, runs the switch; so does the user's choice of
    // the language already shown, which changes nothing. A choice that changes the selection sends
    // both signals: the switch runs once.
    auto *language = control<QComboBox>(QStringLiteral("cb_Met_Language"));
    connect(language, &QComboBox::currentIndexChanged, this, [this] {
        cb_Met_Language_Click();
        // Set after the switch, which lets events run: the activation that follows at once is
        // the same choice.
        m_languageSwitchRan = true;
        QTimer::singleShot(0, this, [this] { m_languageSwitchRan = false; });
    });
    connect(language, &QComboBox::activated, this, [this] {
        if (!std::exchange(m_languageSwitchRan, false))
            cb_Met_Language_Click();
    });
    connect(control<QPushButton>(QStringLiteral("cbValidar")), &QPushButton::clicked, this,
        &frm_MD_Metadata::cbValidar_Click);
    connect(control<QPushButton>(QStringLiteral("cbGravar")), &QPushButton::clicked, this,
        &frm_MD_Metadata::cbGravar_Click);
    connect(control<QPushButton>(QStringLiteral("bTancar")), &QPushButton::clicked, this, &QWidget::close);
    connect(control<QComboBox>(QStringLiteral("imgComboSelector")), &QComboBox::activated, this,
        [this](int row) { imgComboSelector_Click(row); });
    auto *tree = control<QTreeWidget>(QStringLiteral("treeValidacio"));
    tree->setIconSize(QSize(16, 16));
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &frm_MD_Metadata::treeValidacio_DblClick);
    connect(control<QPushButton>(QStringLiteral("b_Tree_Locate")), &QPushButton::clicked, this,
        &frm_MD_Metadata::b_Tree_Locate_Click);
    connect(control<QTreeWidget>(QStringLiteral("ListView_Errors")), &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *row) { ListView_Errors_ItemClick(row); });
    // Of two frames that share a place, the tab's loader shows the one its record needs.
    for (const char *name : {"frameMDSecurityConstraints", "frameSecurityConstraints", "frame_SR_Grid",
             "frame_Cont_ContentType(0)", "frame_Cont_ContentType(3)"})
        control(QString::fromLatin1(name))->hide();
    connect(control<QPushButton>(QStringLiteral("b_Met_ExpandCollapseTree")), &QPushButton::clicked, this,
        &frm_MD_Metadata::b_Met_ExpandCollapseTree_Click);
}

QWidget *frm_MD_Metadata::control(const QString &name) const
{
    return m_controls.value(name);
}

void frm_MD_Metadata::Form_Load()
{
    setDesignSize();
    registerLayout();
    setEditMode(true);
    estatTabs.fill(NotLoaded);
    buildNavigationTree();
    controlsPerId().registraControls(this);
    CarregarCaptions();
    control<QComboBox>(QStringLiteral("imgComboSelector"))->setPlaceholderText(uiText("escullMetadadesCarregar"));
    setDefaultDates();
    applySecondaryConnection();
    m_context->metasetModificat = false;
    prepareSheetList();
    fillSelector();
    Commands::connectAll(*this);
    m_focusHelp = new Inicialitzadors::FocusHelp(*this);
}

QSize frm_MD_Metadata::clientDesignSize()
{
    return {px(editor::kClientWidth), px(editor::kClientHeight)};
}

void frm_MD_Metadata::setDesignSize()
{
    // The client area gets its designed size whatever the frame the style draws around it; the
    // frame is known once the window has been laid out, so this runs again after it is shown.
    const QSize opening = clientDesignSize() + QSize(px(editor::kOpeningRoom), 0);
    if (size().isEmpty() || !isVisible())
        resize(px(editor::kDesignWidth + editor::kOpeningRoom), px(editor::kDesignHeight));
    if (isVisible())
        resize(size() + opening - m_content->size());
}

void frm_MD_Metadata::registerLayout()
{
    m_layout = std::make_unique<platform::ProportionalLayout>(m_content, clientDesignSize());
    QHash<QString, QRect> designs;
    for (const editor::ControlDesign &design : editor::controlDesigns())
        designs.insert(QString::fromLatin1(design.name), placement(design));
    for (const editor::LayoutShare &share : editor::layoutShares()) {
        const QString name = QString::fromLatin1(share.name);
        QWidget *widget = control(name);
        if (!widget)
            throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument,
                QStringLiteral("frm_MD_Metadata.registerLayout"), QStringLiteral("No control %1").arg(name));
        m_layout->add(widget, designs.value(name), share.left, share.top, share.width, share.height);
    }
}

void frm_MD_Metadata::setEditMode(bool on)
{
    if (m_editMode == on)
        return;
    m_editMode = on;
    if (editModeSink())
        editModeSink()(on);
}

void frm_MD_Metadata::setCaption(const QString &controlName, const QString &caption)
{
    QString tabsName;
    int index = 0;
    if (splitPage(controlName, tabsName, index)) {
        if (auto *tabs = control<QTabWidget>(tabsName)) {
            tabs->setTabText(index, caption);
            return;
        }
    }
    QWidget *target = control(controlName);
    if (auto *label = qobject_cast<QLabel *>(target))
        label->setText(caption);
    else if (auto *button = qobject_cast<QAbstractButton *>(target))
        button->setText(caption);
    else if (auto *frame = qobject_cast<QGroupBox *>(target))
        frame->setTitle(caption);
    else
        throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("frm_MD_Metadata"),
            QStringLiteral("No captioned control %1").arg(controlName));
}

void frm_MD_Metadata::CarregarCaptions()
{
    for (const editor::Caption &caption : editor::captions()) {
        if (!caption.control) {
            captionKeywordButtons();
            continue;
        }
        setCaption(QString::fromLatin1(caption.control), uiText(caption.key));
    }
    // The graphic overview's two buttons show an icon each: what they do is told on hovering.
    control(QStringLiteral("bt_vistaGrafic(0)"))->setToolTip(uiText("tab_graphicOverview.loadImage"));
    control(QStringLiteral("bt_vistaGrafic(1)"))->setToolTip(uiText("tab_graphicOverview.unloadImage"));
    auto *strip = control<QTabBar>(QStringLiteral("TabStrip_Ajuda_Errors"));
    strip->setTabText(0, uiText("frm_MD_Metadata.tabAjuda"));
    strip->setTabText(1, uiText("frm_MD_Metadata.tabErrors"));
    for (QWidget *control : std::as_const(m_controls))
        fitCaption(control);
}

void frm_MD_Metadata::captionKeywordButtons()
{
    // The keyword types are named in the interface language, whatever the metaset's.
    const isoCodeListElement language = interfaceLanguageElement();
    const CodeListPtr &types = m_context->globals()->keywordTypeCode;
    for (int i = 0; i < 5; ++i) {
        const CodeElementPtr type = types ? types->getbyId(i + 1) : nullptr;
        if (!type)
            throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("frm_MD_Metadata"),
                QStringLiteral("No keyword type %1").arg(i + 1));
        setCaption(QStringLiteral("bt_Keywords(%1)").arg(i), type->getName(language));
    }
}

void frm_MD_Metadata::setDefaultDates()
{
    const QDate today = QDate::currentDate();
    for (const char *name :
        {"dpick_Met_DateStamp", "dpick_D_PlannedAvailableDateTime", "dtpick_Full_DataDeVol", "dtpick_Full_DataEdicio"})
        control<dialogs::DateField>(QString::fromLatin1(name))->setDate(today);
    for (const char *name : {"dpick_Met_Maintenance_dateOfNextUpdate", "dpick_ID_Maintenance_dateOfNextUpdate",
             "dpick_extent(0)", "dpick_extent(1)"})
        control<dialogs::DateField>(QString::fromLatin1(name))->setDate(std::nullopt);
}

void frm_MD_Metadata::applySecondaryConnection()
{
    const bool secondary = m_context->globals()->connexioSecundaria;
    for (const char *name : {"cbGravar", "b_RS_NouRS", "b_RS_EliminarRS", "b_RS_EditarRS"})
        enableWriting(control(QString::fromLatin1(name)), true, secondary);
    // Saving a reference system is offered only while one is being edited.
    enableWriting(control(QStringLiteral("b_RS_GravarRS")), false, secondary);
}

void frm_MD_Metadata::prepareSheetList()
{
    auto *sheets = control<QTreeWidget>(QStringLiteral("lstview_Fulls"));
    sheets->clear();
    sheets->setColumnCount(1);
    sheets->setHeaderLabels({uiText("Label24")});
    sheets->setColumnWidth(0, int(sheets->width() * 0.9));
}

void frm_MD_Metadata::fillSelector()
{
    Funcions_Metadata::CarregarImageComboSeleccioMetasets(
        *control<QComboBox>(QStringLiteral("imgComboSelector")), objecteArrel().globals->sum);
}

void frm_MD_Metadata::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    if (m_layout)
        Form_Resize();
}

void frm_MD_Metadata::Form_Resize()
{
    // Below the minimum size the controls keep their last places.
    if (width() * kTwipsPerPixel <= 11000 || height() * kTwipsPerPixel <= 8000)
        return;
    trapErrors(
        "frm_MD_Metadata.Form_Resize()", [this] { m_layout->relayout(); }, false);
    trapErrors(
        "frm_MD_Metadata.Form_Resize()",
        [this] { Inicialitzadors::setErrorColumnWidths(control<QTreeWidget>(QStringLiteral("ListView_Errors"))); },
        false);
}

void frm_MD_Metadata::buildNavigationTree()
{
    // Without a tree document the tree keeps what it holds.
    const platform::XmlElement root = arbreXML().root();
    if (!root.isNull())
        Inicialitzadors::buildTree(control<QTreeWidget>(QStringLiteral("treeValidacio")), root);
}

void frm_MD_Metadata::showValidation(const isoTreeNodeCollection *entries)
{
    auto *tree = control<QTreeWidget>(QStringLiteral("treeValidacio"));
    Inicialitzadors::actualitzaArbre(tree, *m_context->dataset, entries);
    Inicialitzadors::actualitzaLlistaErrors(tree, control<QTreeWidget>(QStringLiteral("ListView_Errors")), entries);
}

void frm_MD_Metadata::TabStrip_Ajuda_Errors_Click()
{
    const bool help = control<QTabBar>(QStringLiteral("TabStrip_Ajuda_Errors"))->currentIndex() == 0;
    control(QStringLiteral("txtMicroHelp"))->setVisible(help);
    control(QStringLiteral("ListView_Errors"))->setVisible(!help);
}

void frm_MD_Metadata::treeValidacio_DblClick()
{
    trapErrors("frm_MD_Metadata.treeValidacio_DblClick()", [this] { navigateToSelected(); });
}

void frm_MD_Metadata::ListView_Errors_ItemClick(QTreeWidgetItem *row)
{
    if (!row)
        return;
    auto *tree = control<QTreeWidget>(QStringLiteral("treeValidacio"));
    QTreeWidgetItem *node = Inicialitzadors::nodeByKey(tree, row->data(0, Inicialitzadors::KeyRole).toString());
    if (!node)
        return;
    tree->scrollToItem(node);
    tree->setCurrentItem(node);
    treeValidacio_DblClick();
}

void frm_MD_Metadata::navigateToSelected()
{
    using namespace Inicialitzadors;
    QTreeWidgetItem *node = control<QTreeWidget>(QStringLiteral("treeValidacio"))->currentItem();
    if (!node) {
        platform::dialogs().popup(uiText("MB064"), 2, 2, false);
        return;
    }
    const QString key = node->data(0, KeyRole).toString();
    if (key.isEmpty())
        return;
    QWidget *target = controlsPerId().Item(key);
    if (!target->isEnabled())
        return;
    if (control<QPushButton>(QStringLiteral("b_Met_ExpandCollapseTree"))->text() == QLatin1String("<<"))
        b_Met_ExpandCollapseTree_Click();
    QCoreApplication::processEvents();

    const auto showPage = [](QWidget *tabs, int page) {
        auto *tabWidget = qobject_cast<QTabWidget *>(tabs);
        if (tabWidget && page < tabWidget->count() && tabWidget->isTabEnabled(page) && tabWidget->isEnabled())
            tabWidget->setCurrentIndex(page);
    };
    QList<QTreeWidgetItem *> ancestors;
    for (QTreeWidgetItem *above = node->parent(); above; above = above->parent())
        ancestors.prepend(above);
    for (QTreeWidgetItem *above : std::as_const(ancestors)) {
        const QString aboveKey = above->data(0, KeyRole).toString();
        if (above->data(0, IsTabRole).toBool()) {
            QWidget *tabs = controlsPerId().Item(aboveKey);
            QCoreApplication::processEvents();
            showPage(tabs, above->data(0, TabIndexRole).toInt());
        } else if (above->data(0, IsRadioRole).toBool()) {
            auto *option = qobject_cast<QAbstractButton *>(controlsPerId().Item(aboveKey));
            QCoreApplication::processEvents();
            if (option && option->isEnabled())
                option->setChecked(true);
        }
    }
    if (node->data(0, IsTabRole).toBool()) {
        showPage(target, node->data(0, TabIndexRole).toInt());
        return;
    }
    if (!target->isEnabled())
        return;
    const QString error = node->data(0, TextErrorRole).toString();
    if (!error.isEmpty())
        platform::dialogs().popup(error, 2, 2, false);
    if (auto *date = qobject_cast<dialogs::DateField *>(target))
        target = date->tickBox() && !date->date() ? static_cast<QWidget *>(date->tickBox())
                                                  : static_cast<QWidget *>(date->picker());
    target->setFocus(Qt::OtherFocusReason);
}

void frm_MD_Metadata::b_Met_ExpandCollapseTree_Click()
{
    auto *button = control<QPushButton>(QStringLiteral("b_Met_ExpandCollapseTree"));
    QWidget *tree = control(QStringLiteral("treeValidacio"));
    button->setEnabled(false);
    trapErrors("frm_MD_Metadata.b_Met_ExpandCollapseTree_Click()", [&] {
        const bool widen = button->text() == QLatin1String(">>");
        const int start = tree->width();
        // Narrowing never goes below the width the tree opens with: its design and its half of
        // the room the editor opens with.
        const int target = widen ? start + px(3000) : std::max(px(1935 + editor::kOpeningRoom / 2), start - px(3000));
        for (int i = 0; i <= 150; ++i) {
            const double step = std::pow(i / 150.0, 3);
            tree->resize(int(std::lround(start + (target - start) * step)), tree->height());
        }
        tree->raise();
        button->setText(widen ? QStringLiteral("<<") : QStringLiteral(">>"));
    });
    // The button is usable again whatever happened.
    button->setEnabled(true);
}

// Esc that no field took ends a panel's edit, or else leaves the editor as its Close does, asking
// first when something changed.
void frm_MD_Metadata::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (isPanelEditing())
            endPanelEdit();
        else
            control<QPushButton>(QStringLiteral("bTancar"))->click();
        return;
    }
    QMdiSubWindow::keyPressEvent(event);
}

QPushButton *frm_MD_Metadata::panelCancel() const
{
    return m_panelCancel;
}

void frm_MD_Metadata::setPanelEdit(QPushButton *cancel, bool cancelAsks)
{
    m_panelCancel = cancel;
    m_panelCancelAsks = cancel && cancelAsks;
    // A secondary connection never gets the metaset's Save back.
    enableWriting(control(QStringLiteral("cbGravar")), !cancel, m_context->globals()->connexioSecundaria);
    for (const char *name : {"cbValidar", "bTancar"})
        control(QString::fromLatin1(name))->setEnabled(!cancel);
}

void frm_MD_Metadata::endPanelEdit()
{
    const QPointer<QPushButton> cancel = m_panelCancel;
    if (!m_panelCancelAsks
        && platform::dialogs().message(uiText("MB001"), platform::MessageIcon::Question,
               platform::MessageButtons::YesNo, platform::MessageAnswer::No)
            != platform::MessageAnswer::Yes)
        return;
    if (cancel && cancel == m_panelCancel && cancel->isEnabled())
        cancel->click();
}

void frm_MD_Metadata::closeEvent(QCloseEvent *event)
{
    // A save under way finishes before the window can go.
    if (m_saving || m_deliveringHeldInput) {
        event->ignore();
        return;
    }
    // The sheets being read belong to this window's record: the reading stops first.
    if (m_loadingSheets) {
        m_closeWhenLoaded = true;
        m_context->dataset->FULLS->CancelarCarrega = true;
        event->ignore();
        return;
    }
    if (m_editMode && !m_discardChanges && isModified()) {
        QCoreApplication::processEvents();
        const auto answer = platform::dialogs().message(uiText("MB057"), platform::MessageIcon::Question,
            platform::MessageButtons::YesNo, platform::MessageAnswer::No);
        if (answer != platform::MessageAnswer::Yes) {
            event->ignore();
            return;
        }
    }
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (openEditor() == this) {
        openEditor() = nullptr;
        controlsPerId().clear();
        if (m_focusHelp)
            m_focusHelp->release();
        if (objecteArrel().dataset == m_context->dataset)
            objecteArrel().dataset.reset();
    }
    setEditMode(false);
    Q_EMIT windowClosed();
}

void frm_MD_Metadata::fillTab(int tab)
{
    // Showing a tab alters nothing the save stores: the fields filled write back the record as it
    // was, so the form taken at the opening or the last save still tells whether it changed.
    {
        // The filler selects the record's language in the combo: that is no choice of a language.
        const QSignalBlocker quiet(tab == 0 ? control(QStringLiteral("cb_Met_Language")) : nullptr);
        // Nor is the level it selects a choice of the user's: on its way the combo passes through
        // no level at all, and the sheets tab disabled for that moment would move the tab bar off
        // it. The tab follows the level filled, once.
        const QSignalBlocker level(tab == 0 ? control(QStringLiteral("combo_HierarchyLevel")) : nullptr);
        tabBinding().LoadTab(tab, *this);
    }
    if (tab == 0)
        combo_HierarchyLevel_Click();
    showRefusedTexts(tab);
    estatTabs[tab] = Loaded;
}

void frm_MD_Metadata::showStoredRecord()
{
    // What the save stored may differ from what the boxes show: an overview copied into the images
    // folder is named by its copy, one gone by the save by the overview kept, a value by the form it
    // was stored in. The tabs shown are filled again from the record, so that the next write-back
    // gives back what was stored and nothing is left to save.
    for (int tab = 0; tab < kWrittenTabs; ++tab) {
        if (estatTabs[tab] == Loaded)
            fillTab(tab);
    }
}

void frm_MD_Metadata::takeStoredForm()
{
    m_storedForm = storedForm();
}

QByteArray frm_MD_Metadata::storedForm() const
{
    // A record whose form cannot be taken counts as changed: the user is asked, not told of a
    // failure, and the log keeps why.
    QByteArray form;
    if (m_context->dataset)
        trapErrors(
            "frm_MD_Metadata.storedForm()", [&] { form = m_context->dataset->storedForm(); }, false);
    return form;
}

bool frm_MD_Metadata::isModified()
{
    const MetadataPtr &record = m_context->dataset;
    if (isPanelEditing() || m_context->metasetModificat || !record || record->fileIdentifier == 0
        || m_storedForm.isEmpty())
        return true;
    // A record that cannot be compared counts as changed: the user is asked rather than losing it.
    if (!trapErrors("frm_MD_Metadata.isModified()", [this] { writeBackVisited(true); }))
        return true;
    // Compared as it is made: a long text is not copied into a second form.
    bool differs = true;
    trapErrors(
        "frm_MD_Metadata.storedForm()", [&] { differs = m_context->dataset->storesOtherThan(m_storedForm); }, false);
    return differs;
}

void frm_MD_Metadata::showRefusedTexts(int tab)
{
    // A refill (after a language switch, say) shows the record's values; a number the record
    // refused is still what the user typed and what validation reports, so the box shows it again
    // and the next write-back reads it again rather than the record's old value.
    const QWidget *page = control<QTabWidget>(QStringLiteral("tabMD"))->widget(tab);
    for (auto it = typedRefusals.refusals().cbegin(); it != typedRefusals.refusals().cend(); ++it) {
        auto *box = qobject_cast<QLineEdit *>(control(it.key()));
        if (!it->shownAgain || !box || !page || !page->isAncestorOf(box))
            continue;
        const QSignalBlocker quiet(box);
        box->setText(it->text);
    }
}

void frm_MD_Metadata::writeBackVisited(bool takeLanguage)
{
    // A stale tab shows the record as it was in another language: it is filled again first, so
    // that what goes back is the record's, and what the user typed in a loaded tab goes back as
    // it stands.
    for (int tab = 0; tab < 8; ++tab) {
        if (estatTabs[tab] == Stale)
            fillTab(tab);
    }
    for (int tab = 0; tab < kWrittenTabs; ++tab) {
        if (estatTabs[tab] == Loaded)
            tabBinding().update(tab, *this, tab == 0 && takeLanguage);
    }
}

void frm_MD_Metadata::cb_Met_Language_Click()
{
    if (canviantIdioma || m_saving)
        return;
    canviantIdioma = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    trapErrors("frm_MD_Metadata.cb_Met_Language_Click()", [this] {
        QCoreApplication::processEvents();
        writeBackVisited(false);
        isoVariablesGlobals &globals = *m_context->globals();
        md_metadata &record = *m_context->dataset;
        const QString chosen = control<QComboBox>(QStringLiteral("cb_Met_Language"))->currentText();
        if (globals.languageCode && globals.idiomaDelMetaset) {
            const CodeElementPtr language = globals.languageCode->getByName(chosen, *globals.idiomaDelMetaset);
            if (language && language->id != -1) {
                record.language = language;
                globals.idiomaDelMetaset = language;
            }
        }
        for (quint8 &state : estatTabs) {
            if (state == Loaded)
                state = Stale;
        }
        fillTab(0);
    });
    QApplication::restoreOverrideCursor();
    canviantIdioma = false;
}

void frm_MD_Metadata::Form_Activate()
{
    if (m_activating || m_saving || m_loadingSheets)
        return;
    m_activating = true;
    auto *tabs = control<QTabWidget>(QStringLiteral("tabMD"));
    // Filling tab 0 again changes on screen only what the record holds differently: its lists keep
    // the rows the user chose, its boxes their cursors and selections, the field its focus.
    fields::ShownState shown(*this, {QStringLiteral("treeValidacio"), QStringLiteral("ListView_Errors")});
    trapErrors("frm_MD_Metadata.Form_Activate()", [&] {
        objecteArrel().dataset = m_context->dataset;
        // Tab 0 is filled again below: what the user typed in the visited tabs goes back first.
        writeBackVisited(true);
        // While a detail editor holds the user on its tab (the other tabs locked), tab 0 is filled
        // but not shown: the edit in progress stays in view.
        if (tabs->currentIndex() == 0 || !tabs->isTabEnabled(0))
            fillTab(0);
        else
            tabs->setCurrentIndex(0);
        Validar();
    });
    shown.restore();
    m_activating = false;
}

void frm_MD_Metadata::tabMD_Click()
{
    const int tab = control<QTabWidget>(QStringLiteral("tabMD"))->currentIndex();
    if (tab < 0 || tab >= int(estatTabs.size()) || estatTabs[tab] == Loaded)
        return;
    fillTab(tab);
}

bool frm_MD_Metadata::Validar()
{
    bool valid = false;
    if (m_loadingSheets)
        return valid;
    try {
        writeBackVisited(true);
        md_metadata &record = *m_context->dataset;
        valid = record.Validar();
        if (record.globals && record.globals->TreeNodes)
            typedRefusals.report(*record.globals->TreeNodes);
        valid = valid && typedRefusals.isEmpty();
        const TreeNodesPtr entries
            = record.globals && record.globals->Errors ? record.globals->Errors->getTreeNodes() : nullptr;
        // Painted, without taking the user's clicks or keys: a key typed now would land in a field
        // already written back, and a save that follows would show the stored text over it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        auto *tree = control<QTreeWidget>(QStringLiteral("treeValidacio"));
        Inicialitzadors::actualitzaArbre(tree, record, valid ? nullptr : entries.get());
        Inicialitzadors::actualitzaLlistaErrors(
            tree, control<QTreeWidget>(QStringLiteral("ListView_Errors")), entries.get());
    } catch (const std::exception &e) {
        // A lock met by the validation's reads is no finding on the record: it reaches the command
        // that validates (the save, the Validate button, the activation), which tells it in its own
        // words.
        if (isDatabaseRefusal(e))
            throw;
        logTrappedError(QStringLiteral("frm_MD_Metadata.Validar()"));
        valid = false;
    } catch (...) {
        logTrappedError(QStringLiteral("frm_MD_Metadata.Validar()"));
        valid = false;
    }
    return valid;
}

void frm_MD_Metadata::cbValidar_Click()
{
    if (m_loadingSheets)
        return;
    trapErrors("frm_MD_Metadata.cbValidar_Click()", [this] {
        const bool valid = Validar();
        if (valid)
            platform::dialogs().popup(uiText("MB058"), 2, 2, false);
        else
            platform::dialogs().popup(uiText("MB059"), 1, 1, false);
        control<QTabBar>(QStringLiteral("TabStrip_Ajuda_Errors"))->setCurrentIndex(valid ? 0 : 1);
    });
}

void frm_MD_Metadata::setCommandsEnabled(bool enabled)
{
    const bool secondary = m_context->globals()->connexioSecundaria;
    // A panel's edit keeps the metaset's own commands off until it ends.
    const bool metasetCommands = enabled && !isPanelEditing();
    enableWriting(control(QStringLiteral("cbGravar")), metasetCommands, secondary);
    for (const char *name : {"cbValidar", "bTancar"})
        control(QString::fromLatin1(name))->setEnabled(metasetCommands);
    control(QStringLiteral("imgComboSelector"))->setEnabled(enabled);
}

void frm_MD_Metadata::cbGravar_Click()
{
    // One save at a time: a second click while one runs is not a second save.
    if (m_saving || m_deliveringHeldInput || m_loadingSheets)
        return;
    m_saving = true;
    // The save changes on screen only what it stored differently: each list keeps the row the user
    // chose, and the field that had the focus, which the disabled commands below may have held,
    // gets it back with its cursor.
    fields::ShownState shown(*this, {QStringLiteral("treeValidacio"), QStringLiteral("ListView_Errors")});
    bool saved = false;
    bool invalid = false;
    QString gone;
    setCommandsEnabled(false);
    // A busy or read-only database is told in words, after the wait window has closed; the log
    // keeps what the database said.
    WriteGuard guard(this, "bdd.ocupadaDesant");
    guard.run("frm_MD_Metadata.cbGravar_Click()", [this, &saved, &invalid, &gone, &guard] {
        if (!Validar()) {
            invalid = true;
            return;
        }
        guard.showWait();
        objecteArrel().dataset = m_context->dataset;
        const bool first = m_context->dataset->fileIdentifier == 0;
        objecteArrel().GravarMetaset(m_context->dataset->fileIdentifier);
        guard.closeWait();
        if (first)
            setWindowTitle(savedCaption());
        showStoredRecord();
        // A new metaset shows the identifier its first save gave it.
        control<QLineEdit>(QStringLiteral("txt_Met_fileIdentifier"))
            ->setText(QString::number(m_context->dataset->fileIdentifier));
        m_context->metasetModificat = false;
        takeStoredForm();
        saved = true;
        gone = objecteArrel().overviewGone();
    });
    m_saving = false;
    setCommandsEnabled(true);
    if (saved)
        Q_EMIT metasetSaved();
    shown.restore();
    // Whatever the user typed or clicked meanwhile was held back: it reaches its field now, where
    // the user put it, before a box of the save could take it or be closed by it.
    m_deliveringHeldInput = true;
    QCoreApplication::processEvents();
    m_deliveringHeldInput = false;
    if (invalid)
        platform::dialogs().popup(uiText("MB062"), 2, 1, false);
    if (!gone.isEmpty())
        platform::dialogs().message(messageText("grafic.jaNoHiEs").arg(gone), platform::MessageIcon::Warning);
    if (saved)
        platform::dialogs().popup(uiText("MB060"), 2, 2, false);
}

QString frm_MD_Metadata::savedCaption() const
{
    // As the metaset list names it: by its title, or by its identifier while it has none.
    const md_metadata &record = *m_context->dataset;
    QString title;
    if (record.identificationInfo->Count() > 0)
        title = record.identificationInfo->Item(1)->citation->title->getTXT().trimmed();
    return title.isEmpty() ? QString::number(record.fileIdentifier) : title;
}

void frm_MD_Metadata::setSheetLoadRunning(bool running)
{
    if (m_loadingSheets == running)
        return;
    m_loadingSheets = running;
    setCommandsEnabled(!running);
    if (!running && m_closeWhenLoaded) {
        m_closeWhenLoaded = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void frm_MD_Metadata::combo_HierarchyLevel_Click()
{
    const QString chosen = control<QComboBox>(QStringLiteral("combo_HierarchyLevel"))->currentText();
    bool series = false;
    if (const CodeListPtr &levels = m_context->globals()->scopeCode) {
        for (const CodeElementPtr &level : levels->items()) {
            if (level->getName(*m_context->globals()->idiomaDelMetaset) == chosen) {
                series = level->name == QLatin1String("series");
                break;
            }
        }
    }
    control<QTabWidget>(QStringLiteral("tabMD"))->setTabEnabled(7, series);
}

void frm_MD_Metadata::imgComboSelector_Click(int row)
{
    // The choice closes this editor and lets events run before it opens the next one in the main
    // window's area: both windows are kept until it returned, however the main window is closed
    // meanwhile.
    const platform::CommandUnderWay command(this);
    auto *selector = control<QComboBox>(QStringLiteral("imgComboSelector"));
    const qint64 chosen = Funcions_Metadata::fileIdentifierOfKey(selector->itemData(row).toString());
    if (row < 0 || chosen == 0 || m_saving || m_loadingSheets) {
        showOwnRecordInSelector();
        return;
    }
    bool discard = false;
    bool switched = false;
    const bool ran = trapErrors("frm_MD_Metadata.imgComboSelector_Click()", [&] {
        const QString title = selector->itemText(row);
        // Another program may have deleted the metaset since the selector was filled: the user is
        // told, and the selector offers the metasets stored now.
        const GlobalsPtr &globals = objecteArrel().globals;
        if (!objecteArrel().ExisteixMetaset(chosen)) {
            platform::dialogs().message(messageText("llista.jaNoHiEs").arg(title), platform::MessageIcon::Warning);
            auto summaries = std::make_shared<isoDatasetSummaryCollection>();
            summaries->Inicialitzar(globals);
            summaries->Load(*globals->conn);
            globals->sum = summaries;
            fillSelector();
            return;
        }
        // A panel's edit cannot be saved: the closing below asks whether to drop it.
        if (!m_context->globals()->connexioSecundaria && !isPanelEditing() && isModified()) {
            QString save = uiText("cbGravar");
            save.remove(QLatin1Char('&'));
            const auto answer = platform::dialogs().message(save + QStringLiteral(" ? "),
                platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, platform::MessageAnswer::Yes);
            if (answer == platform::MessageAnswer::Cancel)
                return;
            if (answer == platform::MessageAnswer::Yes)
                cbGravar_Click();
            else
                discard = true;
        }
        // The chosen metaset is read before this one is let go: one that cannot be read leaves the
        // editor on its own metaset.
        auto next = std::make_unique<EditContext>(objecteArrel().globals);
        next->Load(chosen);
        QMdiArea *area = mdiArea();
        // The user said No to saving: the closing asks no second question.
        m_discardChanges = discard;
        close();
        if (current() == this) {
            m_discardChanges = false;
            return;
        }
        switched = true;
        QCoreApplication::processEvents();
        // Titled as the metaset list titles the editor it opens: by the title it lists.
        ObrirMetasetEditor(area, std::move(next), title);
    });
    // A choice refused, cancelled or failed leaves the editor on its own record, which the selector
    // shows again.
    if (!ran || !switched)
        showOwnRecordInSelector();
}

void frm_MD_Metadata::showOwnRecordInSelector()
{
    auto *selector = control<QComboBox>(QStringLiteral("imgComboSelector"));
    const qint64 own = m_context->dataset ? m_context->dataset->fileIdentifier : 0;
    selector->setCurrentIndex(own == 0 ? -1 : selector->findData(QStringLiteral("%1K").arg(own)));
}

} // namespace kelmo
