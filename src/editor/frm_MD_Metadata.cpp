#include "frm_MD_Metadata.h"

#include "EditorDesign.h"
#include "Funcions_Metadata.h"
#include "NavigationTree.h"
#include "ValidationTree.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/isoCodeList.h"
#include "core/isoCodeListElement.h"
#include "dialogs/DateField.h"
#include "dialogs/LanguageButton.h"
#include "model/record/iso19115.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/ProportionalLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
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

QString text(const char *key)
{
    return textosIdioma().Item(QString::fromLatin1(key));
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
    case Kind::Memo:
        made = new QPlainTextEdit(parent);
        break;
    case Kind::Help: {
        auto *help = new QPlainTextEdit(parent);
        help->setReadOnly(true);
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
    case Kind::List:
    case Kind::CheckList:
        made = new QListWidget(parent);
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

void frm_MD_Metadata::setEditModeSink(std::function<void(bool)> sink)
{
    editModeSink() = std::move(sink);
}

frm_MD_Metadata *frm_MD_Metadata::ObrirMetasetEditor(
    QMdiArea *area, std::unique_ptr<EditContext> context, const QString &caption)
{
    if (frm_MD_Metadata *open = current()) {
        open->close();
        if (current() == open)
            return nullptr;
    }
    auto *editor = new frm_MD_Metadata(std::move(context));
    openEditor() = editor;
    objecteArrel().dataset = editor->m_context->dataset;
    if (area)
        area->addSubWindow(editor);
    if (!trapErrors("frm_MD_Metadata.Form_Load()", [editor] { editor->Form_Load(); })) {
        QCoreApplication::processEvents();
        editor->close();
        return nullptr;
    }
    editor->setWindowTitle(caption);
    editor->show();
    editor->setDesignSize();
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
    setWidget(m_content);
    makeControls();
}

frm_MD_Metadata::~frm_MD_Metadata()
{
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
            made->setGeometry(pixels(design.twips));
        }
        m_controls.insert(made->objectName(), made);
    }
    for (const editor::Caption &fixed : editor::fixedCaptions())
        setCaption(QString::fromLatin1(fixed.control), QString::fromUtf8(fixed.key));
    // The help pane shares its place with the error list; the strip below shows one of them.
    auto *strip = control<QTabBar>(QStringLiteral("TabStrip_Ajuda_Errors"));
    strip->addTab(QStringLiteral("Help"));
    strip->addTab(QStringLiteral("Errors"));
    strip->setCurrentIndex(0);
    control(QStringLiteral("ListView_Errors"))->hide();
    connect(strip, &QTabBar::currentChanged, this, [this] {
        trapErrors("frm_MD_Metadata.TabStrip_Ajuda_Errors_Click()", [this] { TabStrip_Ajuda_Errors_Click(); });
    });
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
    control<QComboBox>(QStringLiteral("imgComboSelector"))->setPlaceholderText(text("escullMetadadesCarregar"));
    setDefaultDates();
    applySecondaryConnection();
    m_context->metasetModificat = false;
    prepareSheetList();
    fillSelector();
}

QSize frm_MD_Metadata::clientDesignSize()
{
    return {px(editor::kClientWidth), px(editor::kClientHeight)};
}

void frm_MD_Metadata::setDesignSize()
{
    // The client area gets its designed size whatever the frame the style draws around it; the
    // frame is known once the window has been laid out, so this runs again after it is shown.
    if (size().isEmpty() || !isVisible())
        resize(px(editor::kDesignWidth), px(editor::kDesignHeight));
    if (isVisible())
        resize(size() + clientDesignSize() - m_content->size());
}

void frm_MD_Metadata::registerLayout()
{
    m_layout = std::make_unique<platform::ProportionalLayout>(m_content, clientDesignSize());
    QHash<QString, QRect> designs;
    for (const editor::ControlDesign &design : editor::controlDesigns())
        designs.insert(QString::fromLatin1(design.name), pixels(design.twips));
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
        setCaption(QString::fromLatin1(caption.control), text(caption.key));
    }
}

void frm_MD_Metadata::captionKeywordButtons()
{
    // The keyword types are named in the interface language, whatever the metaset's.
    isoCodeListElement language;
    language.definition = text("LANGID").toLower();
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
        control(QString::fromLatin1(name))->setEnabled(!secondary);
    // Saving a reference system is offered only while one is being edited.
    control(QStringLiteral("b_RS_GravarRS"))->setEnabled(false);
}

void frm_MD_Metadata::prepareSheetList()
{
    auto *sheets = control<QTreeWidget>(QStringLiteral("lstview_Fulls"));
    sheets->clear();
    sheets->setColumnCount(1);
    sheets->setHeaderLabels({text("Label24")});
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
        platform::dialogs().popup(text("MB064"), 2, 2, false);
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
        // Narrowing never goes below the width the tree is designed with.
        const int target = widen ? start + px(3000) : std::max(px(1935), start - px(3000));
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

void frm_MD_Metadata::closeEvent(QCloseEvent *event)
{
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (openEditor() == this) {
        controlsPerId().clear();
        if (objecteArrel().dataset == m_context->dataset)
            objecteArrel().dataset.reset();
    }
    setEditMode(false);
    Q_EMIT windowClosed();
}

} // namespace kelmo
