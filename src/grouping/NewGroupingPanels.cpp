// The workspace's controls: the view with its scroll bars and status bar,
// the right column (zoom, image choice, functions), the function panels and
// how the function modes show and hide them.
#include "grouping/NewGrouping_F.h"

#include "foundation/DrawnGlyph.h"
#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"
#include "grouping/GroupingGlyphs.h"
#include "grouping/Swatch.h"
#include "grouping/SwatchBox.h"
#include "grouping/SwatchLayout.h"
#include "grouping/ZoomLadder.h"
#include "imaging/UnionBitmap.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr int ColumnWidth = 200;
constexpr int ExitHeight = 12;
constexpr int FilterPanelHeight = 175, SubFilterHeight = 138, PenFilterPanelHeight = 150, PenSubFilterHeight = 110,
              OrganizationPanelHeight = 95;
constexpr int PenSingleHeight = 190, PenMultiHeight = 245, PenSingleSizeTop = 140, PenMultiSizeTop = 194;
constexpr int IrregularSingleHeight = 165, IrregularMultiHeight = 212;

// Texts of the "NewGrouping" section, by item.
constexpr int TxtSpeckSize = 46, TxtPenCleanSize = 60;

template <class T> T* wsNamed(T* widget, const char* name, QRect geometry = {})
{
    widget->setObjectName(QString::fromLatin1(name));
    if (!geometry.isNull())
        widget->setGeometry(geometry);
    return widget;
}

QToolButton* wsButton(QWidget* parent, const char* name, const QString& face, QRect geometry)
{
    auto* b = wsNamed(new QToolButton(parent), name, geometry);
    b->setText(face);
    return b;
}

// A control whose work comes with a later version of the workspace.
template <class T> T* unbuilt(T* control)
{
    control->setEnabled(false);
    control->setToolTip(QStringLiteral("Not in this version"));
    return control;
}

QToolButton* unbuiltButton(QWidget* parent, const char* name, const QString& face, QRect geometry)
{
    return unbuilt(wsButton(parent, name, face, geometry));
}

QWidget* wsPanel(QWidget* parent, const char* name, QRect geometry)
{
    auto* p = wsNamed(new QWidget(parent), name, geometry);
    p->setAutoFillBackground(true);
    return p;
}

QSpinBox* spinEdit(QWidget* parent, const char* name, QRect geometry, int low, int high, int value)
{
    auto* spin = wsNamed(new QSpinBox(parent), name, geometry);
    spin->setRange(low, high);
    spin->setValue(value);
    return unbuilt(spin);
}

// Two buttons of which one is down, or none once one was released.
void pairButtons(QToolButton* single, QToolButton* multi, const std::function<void()>& layout)
{
    for (QToolButton* b : { single, multi })
        b->setCheckable(true);
    single->setChecked(true);
    const auto press = [single, multi, layout](QToolButton* down) {
        (down == single ? multi : single)->setChecked(false);
        down->setChecked(true);
        layout();
    };
    QObject::connect(single, &QToolButton::clicked, single, [press, single] { press(single); });
    QObject::connect(multi, &QToolButton::clicked, multi, [press, multi] { press(multi); });
}

// The list buttons of a colour list: All, Clear, Insert, Block, Last.
struct TListButtons {
    QToolButton *All, *Clear, *Insert, *Block, *Last;
};

TListButtons listButtons(QWidget* parent, const char* all, const char* clear, const char* insert, const char* block,
    const char* last, int top)
{
    TListButtons b {};
    QToolButton** places[] = { &b.All, &b.Clear, &b.Insert, &b.Block, &b.Last };
    const std::pair<const char*, const char*> faces[] = { { all, "All" }, { clear, "Clear" }, { insert, "Insert" },
        { block, "Block" }, { last, "Last" } };
    const TGroupingGlyph glyphs[] = { TGroupingGlyph::All, TGroupingGlyph::Clear, TGroupingGlyph::Insert,
        TGroupingGlyph::Block, TGroupingGlyph::Last };
    for (int i = 0; i < 5; ++i) {
        *places[i] = wsButton(parent, faces[i].first, QString::fromLatin1(faces[i].second), QRect(4 + 39 * i, top, 38, 22));
        PutGlyphOnButton(*places[i], GroupingGlyph(glyphs[i]));
    }
    b.Insert->setCheckable(true);
    b.Block->setCheckable(true);
    return b;
}

// A square that shows one picked colour.
TSwatch* colourShape(QWidget* parent, const char* name, QRect geometry)
{
    auto* shape = wsNamed(new TSwatch(parent, 0xFFFFFF), name, geometry);
    shape->setFrameShape(QFrame::StyledPanel);
    return shape;
}

// The hints of the Block and Insert buttons follow their state.
constexpr int TxtBlockUp = 56, TxtInsertUp = 57, TxtBlockDown = 58, TxtInsertDown = 59;

void wireListButtons(TNewGroupingForm* form, const TListButtons& b, std::vector<uint32_t>& list,
    std::vector<QWidget*>& swatches, const std::vector<uint32_t>& last)
{
    QObject::connect(b.All, &QToolButton::clicked, form, [form, &list, &swatches] {
        form->ClearColorList(list, swatches);
        if (const TUnionBitmap* shown = form->Image->CurrentBitmap)
            form->AddRectColors(list, swatches, 0, 0, shown->Width, shown->Height);
    });
    QObject::connect(b.Clear, &QToolButton::clicked, form, [form, &list, &swatches] { form->ClearColorList(list, swatches); });
    QObject::connect(b.Last, &QToolButton::clicked, form, [form, &list, &swatches, &last] {
        form->ClearColorList(list, swatches);
        form->RestoreLastColors(last);
    });
    const auto hint = [form](QToolButton* button, int down, int up) {
        QObject::connect(button, &QToolButton::toggled, form, [form, button, down, up](bool on) {
            button->setToolTip(form->stringTable.GetString(on ? down : up));
        });
    };
    hint(b.Block, TxtBlockDown, TxtBlockUp);
    hint(b.Insert, TxtInsertDown, TxtInsertUp);
}

} // namespace

// ---- construction ----------------------------------------------------------------------------

void TNewGroupingForm::buildView()
{
    pnImage = wsNamed(new QWidget(this), "pnImage");
    Image = wsNamed(new VQLayerImage(pnImage), "Image");
    // A click on the view takes the keyboard from a number box: the view's
    // keys (zoom among them) act again.
    Image->setFocusPolicy(Qt::ClickFocus);
    Image->setMouseTracking(true);
    Image->OnMouseDown = [this](VQImage*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        imageMouseDown(b, s, x, y);
    };
    Image->OnMouseMove = [this](VQImage*, Qt::KeyboardModifiers s, int x, int y) { imageMouseMove(s, x, y); };
    Image->OnMouseUp = [this](VQImage*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        imageMouseUp(b, s, x, y);
    };
    Image->OnPositionChange = [this](VQImage*) { imagePositionChange(); };
    Image->OnMouseLeave = [this](VQImage*) { ImageMouseLeave(); };
    sbHorz = wsNamed(new QScrollBar(Qt::Horizontal, this), "sbHorz");
    sbVert = wsNamed(new QScrollBar(Qt::Vertical, this), "sbVert");
    connect(sbHorz, &QScrollBar::valueChanged, this, [this](int x) { Image->SetPositionX(x); });
    connect(sbVert, &QScrollBar::valueChanged, this, [this](int y) { Image->SetPositionY(y); });
    gbStatusBar = wsNamed(new TStatusBar(this), "gbStatusBar");
    // the last panel holds the hint of a press that picks nothing
    for (int width : { 220, 90, 90, 110, 150, 190, 330 })
        gbStatusBar->Panels.push_back(TStatusPanel { width, QString() });
    gbStatusBar->Panels.back().KeepInView = true;
}

void TNewGroupingForm::buildRightColumn()
{
    gbZoom = wsNamed(new QGroupBox(QStringLiteral("Zoom"), this), "gbZoom", QRect(0, 0, ColumnWidth, 60));
    ZoomEdit = wsNamed(new QLineEdit(gbZoom), "ZoomEdit", QRect(8, 22, 44, 24));
    ZoomEdit->setReadOnly(true);
    ZoomEdit->setText(QStringLiteral("1"));
    ZoomTrackBar = wsNamed(new QSlider(Qt::Horizontal, gbZoom), "ZoomTrackBar", QRect(58, 22, 134, 26));
    ZoomTrackBar->setRange(0, ZoomLadderSize - 1);
    ZoomTrackBar->setPageStep(1);
    ZoomTrackBar->setValue(ZoomLadderStart);
    connect(ZoomTrackBar, &QSlider::valueChanged, this, &TNewGroupingForm::ZoomTrackBarChange);

    gbImageSelect = wsNamed(new QGroupBox(QStringLiteral("Image"), this), "gbImageSelect", QRect(0, 0, ColumnWidth, 50));
    RadioImage = wsNamed(new QRadioButton(QStringLiteral("Image"), gbImageSelect), "RadioImage", QRect(8, 22, 90, 22));
    RadioOriginal =
        wsNamed(new QRadioButton(QStringLiteral("Original"), gbImageSelect), "RadioOriginal", QRect(100, 22, 96, 22));
    RadioImage->setChecked(true);
    connect(RadioImage, &QRadioButton::clicked, this, &TNewGroupingForm::RadioImageClick);
    connect(RadioOriginal, &QRadioButton::clicked, this, &TNewGroupingForm::RadioOriginalClick);

    gbFunction =
        wsNamed(new QGroupBox(QStringLiteral("Function"), this), "gbFunction", QRect(0, 0, ColumnWidth, 132));
    const auto functionButton = [this](const char* name, const char* face, int row, int column) {
        auto* b = wsButton(gbFunction, name, QString::fromLatin1(face), QRect(6 + 95 * column, 20 + 27 * row, 92, 25));
        functionButtons_.push_back(b);
        return b;
    };
    blurButton = functionButton("blurButton", "Blur", 0, 0);
    fileteringButton = functionButton("fileteringButton", "Filter", 0, 1);
    colorChangeBtn = functionButton("colorChangeBtn", "Color Change", 1, 0);
    workAreaBitBtn = functionButton("workAreaBitBtn", "Work Area", 1, 1);
    sbInitGrouping = functionButton("sbInitGrouping", "Grouping", 2, 0);
    sbInitHalftone = functionButton("sbInitHalftone", "Halftone", 2, 1);
    UndoBtn = functionButton("UndoBtn", "Undo", 3, 0);
    RedoBtn = functionButton("RedoBtn", "Redo", 3, 1);
    UndoBtn->setEnabled(false);
    RedoBtn->setEnabled(false);
    connect(UndoBtn, &QToolButton::clicked, this, &TNewGroupingForm::UndoBtnClick);
    connect(RedoBtn, &QToolButton::clicked, this, &TNewGroupingForm::RedoBtnClick);
    connect(fileteringButton, &QToolButton::clicked, this, &TNewGroupingForm::fileteringButtonClick);
    connect(colorChangeBtn, &QToolButton::clicked, this, &TNewGroupingForm::colorChangeBtnClick);
    connect(workAreaBitBtn, &QToolButton::clicked, this, &TNewGroupingForm::workAreaBitBtnClick);
    connect(sbInitGrouping, &QToolButton::clicked, this, &TNewGroupingForm::sbInitGroupingClick);
    connect(sbInitHalftone, &QToolButton::clicked, this, &TNewGroupingForm::sbInitHalftoneClick);

    sbExit = wsNamed(new QPushButton(this), "sbExit", QRect(0, 0, ColumnWidth, ExitHeight));
    sbExit->setToolTip(QStringLiteral("Close the panel"));
    sbExit->hide();
    connect(sbExit, &QPushButton::clicked, this, &TNewGroupingForm::LeaveFunctionMode);
}

void TNewGroupingForm::buildFilterPanel()
{
    filterPanel = wsPanel(this, "filterPanel", QRect(0, 0, ColumnWidth, FilterPanelHeight));
    const auto kind = [this](const char* name, const char* face, int row, int column) {
        auto* b = unbuiltButton(filterPanel, name, QString::fromLatin1(face), QRect(4 + 97 * column, 2 + 24 * row, 95, 22));
        b->setCheckable(true);
        return b;
    };
    filterBigScaleBtn = kind("filterBigScaleBtn", "Specks", 0, 0);
    EraseOutLineBtn = kind("EraseOutLineBtn", "Outlines", 0, 1);
    EraseOrganizationBtn = kind("EraseOrganizationBtn", "Texture", 1, 0);
    UsingPenRemoveBtn = kind("UsingPenRemoveBtn", "With Pen", 1, 1);

    subFilterPanel = wsPanel(filterPanel, "subFilterPanel", QRect(0, 50, ColumnWidth, SubFilterHeight));
    filterColorPanel = new TSwatchBox(subFilterPanel, QStringLiteral("filterColorPanel"), QRect(4, 2, 192, 44));
    const TListButtons filterList = listButtons(subFilterPanel, "filterColorAllBtn", "filterColorClearBtn",
        "filterColorInsertBtn", "filterColorBlockBtn", "filterColorLastBtn", 50);
    filterColorBlockBtn = filterList.Block;
    filterColorInsertBtn = filterList.Insert;
    wireListButtons(this, filterList, filterColors, filterColorShapes, lastFilterColors);
    nooseBtn = unbuiltButton(subFilterPanel, "nooseBtn", QStringLiteral("Lasso"), QRect(4, 76, 60, 22));
    nooseBtn->setCheckable(true);
    PutGlyphOnButton(nooseBtn, GroupingGlyph(TGroupingGlyph::Lasso));
    SizeLabel = wsNamed(new QLabel(QStringLiteral("Pen Size"), subFilterPanel), "SizeLabel", QRect(68, 78, 60, 20));
    RxSpinEdit1 = spinEdit(subFilterPanel, "RxSpinEdit1", QRect(130, 76, 66, 22), 1, 100, 10);
    RxSpinEdit2 = spinEdit(subFilterPanel, "RxSpinEdit2", QRect(130, 76, 66, 22), 1, 50, 20);
    unbuilt(wsNamed(new QPushButton(QStringLiteral("RUN"), subFilterPanel), "filterRunBtn", QRect(4, 104, 192, 26)));

    EraseOrganizationPanel = wsPanel(filterPanel, "EraseOrganizationPanel", QRect(0, 50, ColumnWidth, 44));
    nooseBtn1 = unbuiltButton(EraseOrganizationPanel, "nooseBtn1", QStringLiteral("Lasso"), QRect(4, 8, 60, 26));
    nooseBtn1->setCheckable(true);
    PutGlyphOnButton(nooseBtn1, GroupingGlyph(TGroupingGlyph::Lasso));
    unbuilt(wsNamed(new QPushButton(QStringLiteral("RUN"), EraseOrganizationPanel), "filterRunBtn1",
        QRect(68, 8, 128, 26)));
    EraseOrganizationPanel->hide();
    filterPanel->hide();
}

void TNewGroupingForm::buildColorChangePanel()
{
    ColorChangeControl = wsNamed(new QTabWidget(this), "ColorChangeControl", QRect(0, 0, ColumnWidth, PenSingleHeight));
    PenTabSheet = wsNamed(new QWidget, "PenTabSheet");
    IrregularTabSheet = wsNamed(new QWidget, "IrregularTabSheet");
    ColorChangeControl->addTab(PenTabSheet, QStringLiteral("Pen"));
    ColorChangeControl->addTab(IrregularTabSheet, QStringLiteral("Irregular"));
    connect(ColorChangeControl, &QTabWidget::currentChanged, this,
        [this](int page) {
            dropPick();
            page == 0 ? ShowPenTab() : ShowIrregularTab();
        });

    pen_sTOsBtn = wsButton(PenTabSheet, "pen_sTOsBtn", QStringLiteral("Single To Single"), QRect(2, 2, 92, 22));
    pen_mTOsBtn = wsButton(PenTabSheet, "pen_mTOsBtn", QStringLiteral("Multi To Single"), QRect(96, 2, 92, 22));
    pairButtons(pen_sTOsBtn, pen_mTOsBtn, [this] {
        LayoutPenTab();
        dropPick();
    });
    singleColorPanel = wsPanel(PenTabSheet, "singleColorPanel", QRect(0, 28, 192, 108));
    sSourceShape = colourShape(singleColorPanel, "sSourceShape", QRect(4, 4, 40, 40));
    sTargetShape = colourShape(singleColorPanel, "sTargetShape", QRect(96, 4, 40, 40));
    sSourceBtn = wsNamed(new QRadioButton(QStringLiteral("Source"), singleColorPanel), "sSourceBtn", QRect(4, 50, 88, 22));
    sTargetBtn = wsNamed(new QRadioButton(QStringLiteral("Target"), singleColorPanel), "sTargetBtn", QRect(96, 50, 88, 22));
    multiColorPanel = wsPanel(PenTabSheet, "multiColorPanel", QRect(0, 28, 192, 162));
    mSPenPanel = new TSwatchBox(multiColorPanel, QStringLiteral("mSPenPanel"), QRect(4, 4, 184, 60));
    mTargetShape = colourShape(multiColorPanel, "mTargetShape", QRect(4, 94, 40, 40));
    const TListButtons penList =
        listButtons(multiColorPanel, "penAllBtn", "penClearBtn", "penInsertBtn", "penBlockBtn", "penLastBtn", 68);
    penBlockBtn = penList.Block;
    penInsertBtn = penList.Insert;
    wireListButtons(this, penList, penSourceColors, penSourceShapes, lastPenColors);
    mSourceBtn = wsNamed(new QRadioButton(QStringLiteral("Source"), multiColorPanel), "mSourceBtn", QRect(48, 94, 70, 22));
    mTargetBtn = wsNamed(new QRadioButton(QStringLiteral("Target"), multiColorPanel), "mTargetBtn", QRect(118, 94, 70, 22));
    Label1 = wsNamed(new QLabel(QStringLiteral("Pen Size :"), PenTabSheet), "Label1", QRect(4, PenSingleSizeTop, 70, 22));
    PenSize = spinEdit(PenTabSheet, "PenSize", QRect(80, PenSingleSizeTop, 66, 22), 1, 50, 12);

    irregular_sTOsBtn =
        wsButton(IrregularTabSheet, "irregular_sTOsBtn", QStringLiteral("Single To Single"), QRect(2, 2, 92, 22));
    irregular_mTOsBtn =
        wsButton(IrregularTabSheet, "irregular_mTOsBtn", QStringLiteral("Multi To Single"), QRect(96, 2, 92, 22));
    pairButtons(irregular_sTOsBtn, irregular_mTOsBtn, [this] {
        LayoutIrregularTab();
        dropPick();
    });
    sSIrregularPanel = wsPanel(IrregularTabSheet, "sSIrregularPanel", QRect(0, 28, 192, 104));
    sSIrregularShape = colourShape(sSIrregularPanel, "sSIrregularShape", QRect(4, 4, 40, 40));
    sTIrregularShape = colourShape(sSIrregularPanel, "sTIrregularShape", QRect(96, 4, 40, 40));
    sSIrregularRadio =
        wsNamed(new QRadioButton(QStringLiteral("Source"), sSIrregularPanel), "sSIrregularRadio", QRect(4, 50, 88, 22));
    sTIrregularRadio =
        wsNamed(new QRadioButton(QStringLiteral("Target"), sSIrregularPanel), "sTIrregularRadio", QRect(96, 50, 88, 22));
    mSIrregularPanel = wsPanel(IrregularTabSheet, "mSIrregularPanel", QRect(0, 28, 192, 152));
    singleIrregularPanel = new TSwatchBox(mSIrregularPanel, QStringLiteral("singleIrregularPanel"), QRect(4, 4, 184, 60));
    const TListButtons irregularList = listButtons(mSIrregularPanel, "irregularAllBtn", "irregularClearlBtn",
        "irregularInsertBtn", "irregularBlockBtn", "irregularLastBtn", 68);
    irregularBlockBtn = irregularList.Block;
    irregularInsertBtn = irregularList.Insert;
    wireListButtons(this, irregularList, irregularSourceColors, irregularSourceShapes, lastIrregularColors);
    mTIrregularShape = colourShape(mSIrregularPanel, "mTIrregularShape", QRect(4, 94, 40, 40));
    mSIrregularRadio =
        wsNamed(new QRadioButton(QStringLiteral("Source"), mSIrregularPanel), "mSIrregularRadio", QRect(48, 94, 70, 22));
    mTIrregularRadio =
        wsNamed(new QRadioButton(QStringLiteral("Target"), mSIrregularPanel), "mTIrregularRadio", QRect(118, 94, 70, 22));
    ColorChangeControl->hide();
}

void TNewGroupingForm::buildWorkAreaPanel()
{
    WorkAreaPanel = wsPanel(this, "WorkAreaPanel", QRect(0, 0, ColumnWidth, 204));
    QWidget* tools = wsPanel(WorkAreaPanel, "Panel", QRect(0, 0, ColumnWidth, 104));
    QToolButton** top[] = { &sbShape, &sbIrregular, &sbOff, &cancelButton, &sbFullBtn, &sbInvertBtn };
    const char* faces[][2] = { { "sbShape", "Shape" }, { "sbIrregular", "Irregular" }, { "sbOff", "Off" },
        { "cancelButton", "Cancel" }, { "sbFullBtn", "Full" }, { "sbInvertBtn", "Invert" } };
    for (int i = 0; i < 6; ++i)
        *top[i] = wsButton(tools, faces[i][0], QString::fromLatin1(faces[i][1]), QRect(4 + 64 * (i % 3), 2 + 26 * (i / 3), 62, 24));
    QRadioButton** modes[] = { &rbSet, &rbAddition, &rbSubtraction };
    const char* modeFaces[][2] = { { "rbSet", "Set" }, { "rbAddition", "Addition" }, { "rbSubtraction", "Subtraction" } };
    for (int i = 0; i < 3; ++i)
        *modes[i] = wsNamed(new QRadioButton(QString::fromLatin1(modeFaces[i][1]), tools), modeFaces[i][0],
            QRect(4 + (i == 2 ? 0 : 64 * i), 56 + 24 * (i / 2), i == 2 ? 120 : 62, 22));
    rbSet->setChecked(true);
    pnShape = wsPanel(WorkAreaPanel, "pnShape", QRect(0, 106, ColumnWidth, 50));
    lbShape = wsNamed(new QLabel(QStringLiteral("SIze : "), pnShape), "lbShape", QRect(4, 2, 190, 20));
    QToolButton** shapes[] = { &sbShapeSquare, &sbShapeRectangle, &sbShapeCircle, &sbShapeEllipse };
    const char* shapeFaces[][2] = { { "sbShapeSquare", "Square" }, { "sbShapeRectangle", "Rectangle" },
        { "sbShapeCircle", "Circle" }, { "sbShapeEllipse", "Ellipse" } };
    for (int i = 0; i < 4; ++i)
        *shapes[i] = wsButton(pnShape, shapeFaces[i][0], QString::fromLatin1(shapeFaces[i][1]), QRect(2 + 49 * i, 24, 48, 22));
    pnIrregular = wsPanel(WorkAreaPanel, "pnIrregular", QRect(0, 158, ColumnWidth, 44));
    sbIrreDelete = wsButton(pnIrregular, "sbIrreDelete", QStringLiteral("Delete Pt."), QRect(4, 10, 70, 24));
    closeButton = wsButton(pnIrregular, "closeButton", QStringLiteral("Close"), QRect(76, 10, 56, 24));
    cbIrreCurve = wsNamed(new QCheckBox(QStringLiteral("Curve"), pnIrregular), "cbIrreCurve", QRect(136, 10, 62, 24));
    WorkAreaPanel->hide();
}

void TNewGroupingForm::buildGroupingPanels()
{
    pnGrouping = wsPanel(this, "pnGrouping", QRect(0, 0, ColumnWidth, 130));
    QToolButton* last = wsButton(pnGrouping, "groupingLastBtn", QStringLiteral("Last"), QRect(4, 2, 50, 24));
    QToolButton* clear = wsButton(pnGrouping, "gbClearlBtn", QStringLiteral("Clear"), QRect(56, 2, 50, 24));
    PutGlyphOnButton(last, GroupingGlyph(TGroupingGlyph::Last));
    PutGlyphOnButton(clear, GroupingGlyph(TGroupingGlyph::Clear));
    sbGrouping = wsNamed(new QPushButton(QStringLiteral("RUN"), pnGrouping), "sbGrouping", QRect(108, 2, 88, 24));
    // The panel's width less a pixel each side: the eighth column of swatches
    // ends a few pixels clear of the box's right frame.
    groupingColorBox = new TSwatchBox(pnGrouping, QStringLiteral("groupingColorBox"), QRect(2, 30, ColumnWidth - 4, 96));
    // Sixteen empty white slots under the first two rows of swatches; a click
    // on one that no colour covers only lays the swatches out again.
    for (int i = 0; i < GroupingEmptySlots; ++i) {
        auto* slot = new TSwatch(groupingColorBox->Content(), 0xFFFFFF);
        slot->setObjectName(QStringLiteral("groupingSlot%1").arg(i + 1));
        slot->setGeometry(SwatchPlace(TSwatchList::Grouping, i));
        slot->lower();
        slot->OnMouseUp = [this](TSwatch* shape) { sh0_testMouseUp(shape); };
    }
    connect(sbGrouping, &QPushButton::clicked, this, &TNewGroupingForm::sbGroupingClick);
    connect(clear, &QToolButton::clicked, this, [this] {
        ClearColorList(groupingColors, groupingColorShapes);
        DeleteWidgets(groupingColorLabels);
    });
    connect(last, &QToolButton::clicked, this, [this] {
        ClearColorList(groupingColors, groupingColorShapes);
        DeleteWidgets(groupingColorLabels);
        RestoreLastColors(lastGroupingColors);
    });
    pnGrouping->hide();

    pnHalftone = wsPanel(this, "pnHalftone", QRect(0, 0, ColumnWidth, 84));
    wsNamed(new QLabel(QStringLiteral("More Spread"), pnHalftone), "lbSpread", QRect(4, 4, 120, 20));
    tbDiffusionLoss = wsNamed(new QSlider(Qt::Horizontal, pnHalftone), "tbDiffusionLoss", QRect(4, 26, 192, 24));
    tbDiffusionLoss->setRange(0, 10);
    tbDiffusionLoss->setValue(8);
    sbHalftone = wsNamed(new QPushButton(QStringLiteral("RUN"), pnHalftone), "sbHalftone", QRect(4, 54, 192, 26));
    connect(sbHalftone, &QPushButton::clicked, this, &TNewGroupingForm::sbHalftoneClick);
    pnHalftone->hide();
    pnHalftonePalette = wsPanel(this, "pnHalftonePalette", QRect(0, 0, ColumnWidth, 100));
    HalftonePalette = new TSwatchBox(pnHalftonePalette, QStringLiteral("HalftonePalette"), QRect(4, 4, 192, 92));
    pnHalftonePalette->hide();
}

void TNewGroupingForm::buildBottomPanels()
{
    ColorInImagePanel = wsPanel(this, "ColorInImagePanel", QRect(0, 0, ColumnWidth, 120));
    wsNamed(new QLabel(QStringLiteral("Color In Image"), ColorInImagePanel), "Label2", QRect(4, 2, 130, 20));
    returnPreviewBtn = wsButton(ColorInImagePanel, "returnPreviewBtn", QStringLiteral("Back"), QRect(140, 2, 56, 22));
    ColorInImagePalette = new TSwatchBox(ColorInImagePanel, QStringLiteral("ColorInImagePalette"), QRect(4, 26, 192, 90));
    ColorInImagePanel->hide();
    finishButtonPanel = wsPanel(this, "finishButtonPanel", QRect(0, 0, ColumnWidth, 64));
    BtnFinish256 = wsNamed(new QPushButton(QStringLiteral("Finish (256)"), finishButtonPanel), "BtnFinish256", QRect(4, 2, 192, 28));
    BtnFinish = wsNamed(new QPushButton(QStringLiteral("Finish (Full)"), finishButtonPanel), "BtnFinish", QRect(4, 33, 192, 28));
    connect(BtnFinish256, &QPushButton::clicked, this, &TNewGroupingForm::BtnFinish256Click);
    connect(BtnFinish, &QPushButton::clicked, this, &TNewGroupingForm::BtnFinishClick);
}

// The string table's texts replace the design-time ones it has.
void TNewGroupingForm::setTexts()
{
    const auto text = [this](int item, const QString& fallback) {
        const QString s = stringTable.GetString(item);
        return s.isEmpty() ? fallback : s;
    };
    const auto caption = [&](int item, QWidget* w) {
        if (auto* box = qobject_cast<QGroupBox*>(w))
            box->setTitle(text(item, box->title()));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(text(item, b->text()));
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(text(item, l->text()));
    };
    const auto find = [this](const char* name) { return findChild<QWidget*>(QString::fromLatin1(name)); };
    const std::pair<int, const char*> captions[] = { { 0, "gbZoom" }, { 1, "gbImageSelect" }, { 2, "RadioImage" },
        { 3, "RadioOriginal" }, { 4, "gbFunction" }, { 7, "sbGrouping" }, { 9, "sbShape" }, { 10, "cancelButton" },
        { 11, "sbIrregular" }, { 12, "sbOff" }, { 13, "cbIrreCurve" }, { 14, "sbIrreDelete" }, { 15, "closeButton" },
        { 16, "rbSet" }, { 17, "rbAddition" }, { 18, "rbSubtraction" }, { 19, "lbShape" }, { 20, "sbShapeSquare" },
        { 21, "sbShapeRectangle" }, { 22, "sbShapeCircle" }, { 23, "sbShapeEllipse" }, { 27, "pen_sTOsBtn" },
        { 27, "irregular_sTOsBtn" }, { 28, "pen_mTOsBtn" }, { 28, "irregular_mTOsBtn" }, { 29, "sSourceBtn" },
        { 29, "mSourceBtn" }, { 29, "sSIrregularRadio" }, { 29, "mSIrregularRadio" }, { 30, "sTargetBtn" },
        { 30, "mTargetBtn" }, { 30, "sTIrregularRadio" }, { 30, "mTIrregularRadio" }, { 31, "Label1" },
        { 34, "filterRunBtn" }, { 34, "filterRunBtn1" }, { 36, "lbSpread" }, { 37, "sbHalftone" }, { 38, "Label2" },
        { 39, "BtnFinish256" }, { 40, "BtnFinish" }, { 48, "filterBigScaleBtn" }, { 49, "EraseOutLineBtn" },
        { 50, "EraseOrganizationBtn" }, { 51, "UsingPenRemoveBtn" }, { 64, "sbFullBtn" }, { 65, "sbInvertBtn" },
        { 70, "filterColorAllBtn" }, { 70, "penAllBtn" }, { 70, "irregularAllBtn" }, { 71, "filterColorClearBtn" },
        { 71, "penClearBtn" }, { 71, "irregularClearlBtn" }, { 71, "gbClearlBtn" }, { 72, "filterColorInsertBtn" },
        { 72, "penInsertBtn" }, { 72, "irregularInsertBtn" }, { 73, "filterColorBlockBtn" }, { 73, "penBlockBtn" },
        { 73, "irregularBlockBtn" }, { 74, "filterColorLastBtn" }, { 74, "penLastBtn" }, { 74, "irregularLastBtn" },
        { 74, "groupingLastBtn" } };
    for (const auto& [item, name] : captions)
        if (QWidget* w = find(name))
            caption(item, w);
    ColorChangeControl->setTabText(0, text(25, ColorChangeControl->tabText(0)));
    ColorChangeControl->setTabText(1, text(26, ColorChangeControl->tabText(1)));
    // The function buttons have only hints: each shows its picture with the hint as its tooltip.
    const std::pair<int, QAbstractButton*> functions[] = { { 41, blurButton }, { 32, fileteringButton },
        { 24, colorChangeBtn }, { 8, workAreaBitBtn }, { 5, sbInitGrouping }, { 35, sbInitHalftone }, { 42, UndoBtn },
        { 43, RedoBtn } };
    for (const auto& [item, button] : functions) {
        button->setText(text(item, button->text()));
        if (button->isEnabled())
            button->setToolTip(button->text());
    }
    const std::pair<QToolButton*, TGroupingGlyph> pictures[] = { { blurButton, TGroupingGlyph::Blur },
        { fileteringButton, TGroupingGlyph::Filter }, { colorChangeBtn, TGroupingGlyph::ColorChange },
        { workAreaBitBtn, TGroupingGlyph::WorkArea }, { sbInitGrouping, TGroupingGlyph::Grouping },
        { sbInitHalftone, TGroupingGlyph::Halftone }, { UndoBtn, TGroupingGlyph::Undo },
        { RedoBtn, TGroupingGlyph::Redo } };
    for (const auto& [button, glyph] : pictures)
        PutGlyphOnButton(button, GroupingGlyph(glyph));
    const std::pair<int, const char*> hints[] = { { 47, "nooseBtn" }, { 47, "nooseBtn1" }, { 52, "returnPreviewBtn" },
        { 53, "penClearBtn" }, { 53, "irregularClearlBtn" }, { 53, "filterColorClearBtn" }, { 53, "gbClearlBtn" },
        { 54, "penAllBtn" }, { 54, "irregularAllBtn" }, { 54, "filterColorAllBtn" }, { 55, "penLastBtn" },
        { 55, "irregularLastBtn" }, { 55, "filterColorLastBtn" }, { 55, "groupingLastBtn" }, { 56, "penBlockBtn" },
        { 56, "irregularBlockBtn" }, { 56, "filterColorBlockBtn" }, { 57, "penInsertBtn" },
        { 57, "irregularInsertBtn" }, { 57, "filterColorInsertBtn" } };
    for (const auto& [item, name] : hints)
        if (QWidget* w = find(name); w && w->isEnabled())
            w->setToolTip(text(item, w->toolTip()));
}

// ---- layout --------------------------------------------------------------------------------

void TNewGroupingForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void TNewGroupingForm::layoutControls()
{
    const int column = width() - gbZoom->width();
    gbZoom->move(column, 20);
    gbImageSelect->move(column, gbZoom->geometry().bottom() + 1);
    gbFunction->move(column, gbImageSelect->geometry().bottom() + 1);
    sbExit->move(column, gbFunction->geometry().bottom() + 1);
    const int panelsTop = sbExit->geometry().bottom() + 1;
    for (QWidget* p : { static_cast<QWidget*>(ColorChangeControl), filterPanel, WorkAreaPanel })
        p->move(column, panelsTop);
    for (QWidget* p : { pnHalftonePalette, pnGrouping, pnHalftone })
        p->move(column, panelsTop);
    if (!pnHalftone->isHidden())
        pnHalftonePalette->move(column, pnHalftone->y() + pnHalftone->height());

    const int statusHeight = 22;
    const int scrollWidth = sbVert->sizeHint().width();
    const int scrollHeight = sbHorz->sizeHint().height();
    pnImage->setGeometry(0, 0, std::max(1, column - scrollWidth), std::max(1, height() - scrollHeight - statusHeight));
    Image->setGeometry(pnImage->rect());
    finishButtonPanel->move(column + 1, pnImage->height() - finishButtonPanel->height());
    ColorInImagePanel->move(column + 1, finishButtonPanel->y() - 10 - ColorInImagePanel->height());
    gbStatusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    sbVert->setGeometry(pnImage->width(), 0, scrollWidth, pnImage->height());
    sbHorz->setGeometry(0, pnImage->height(), pnImage->width(), scrollHeight);
    if (progress)
        progress->UpdatePanel();
    UpdateScrollRanges();
    Image->SetPosition();
}

// ---- function modes ------------------------------------------------------------------------

void TNewGroupingForm::hidePanels()
{
    for (QWidget* p : { static_cast<QWidget*>(ColorChangeControl), pnHalftonePalette, pnGrouping, pnHalftone,
             filterPanel, WorkAreaPanel })
        p->hide();
}

void TNewGroupingForm::showModePanel(uint8_t mode)
{
    hidePanels();
    switch (mode) {
    case fmFilter: filterPanel->show(); break;
    case fmColorChange: ColorChangeControl->show(); break;
    case fmWorkArea: WorkAreaPanel->show(); break;
    case fmGrouping: pnGrouping->show(); break;
    case fmHalftone:
        pnHalftone->show();
        pnHalftonePalette->show();
        break;
    default: return;
    }
    sbExit->show();
}

void TNewGroupingForm::dropPick()
{
    if (!pickStarted)
        return;
    pickRect = QRect(QPoint(-1, -1), QPoint(-1, -1));
    ShowPickRect(-1, -1, -1, -1, false);
    pickStarted = false;
}

void TNewGroupingForm::emptyPolygon()
{
    ClearPolygon();
    selectionDrawState = 0;
    hideShapeSize();
    Image->Invalidate();
}

void TNewGroupingForm::LeaveFunctionMode()
{
    switch (functionMode.GetMode()) {
    case fmFilter:
        filterPanel->hide();
        emptyPolygon();
        [[fallthrough]];
    case fmColorChange:
        ColorChangeControl->hide();
        dropPick();
        break;
    case fmWorkArea:
        emptyPolygon();
        WorkAreaPanel->hide();
        Image->OnPaintZoom = nullptr;
        break;
    case fmGrouping:
        pnGrouping->hide();
        pnHalftonePalette->hide();
        dropPick();
        break;
    case fmHalftone:
        emptyPolygon();
        pnHalftonePalette->hide();
        pnHalftone->hide();
        break;
    default: break;
    }
    functionMode.SetMode(fmNone);
    sbExit->hide();
}

void TNewGroupingForm::enterFunctionMode(uint8_t mode)
{
    if (functionMode.GetMode() != mode)
        LeaveFunctionMode();
    functionMode.SetMode(mode);
}

void TNewGroupingForm::fileteringButtonClick()
{
    enterFunctionMode(fmFilter);
    ClearColorList(filterColors, filterColorShapes);
    DeleteWidgets(groupingColorLabels);
    sbExit->show();
    ToggleFilterPanel();
}

void TNewGroupingForm::colorChangeBtnClick()
{
    enterFunctionMode(fmColorChange);
    ClearColorList(penSourceColors, penSourceShapes);
    ClearColorList(irregularSourceColors, irregularSourceShapes);
    sbExit->show();
    ToggleColorChangePanel();
}

void TNewGroupingForm::workAreaBitBtnClick()
{
    enterFunctionMode(fmWorkArea);
    sbExit->show();
    ToggleWorkAreaPanel();
}

void TNewGroupingForm::sbInitGroupingClick()
{
    enterFunctionMode(fmGrouping);
    ClearColorList(groupingColors, groupingColorShapes);
    DeleteWidgets(groupingColorLabels);
    sbExit->show();
    ToggleGroupingPanel();
}

void TNewGroupingForm::sbInitHalftoneClick()
{
    enterFunctionMode(fmHalftone);
    sbExit->show();
    ToggleHalftonePanel();
}

void TNewGroupingForm::ToggleFilterPanel()
{
    if (!filterPanel->isHidden()) {
        LeaveFunctionMode();
        return;
    }
    filterPanel->show();
    for (QWidget* p : std::initializer_list<QWidget*> { pnHalftonePalette, WorkAreaPanel, ColorChangeControl, pnGrouping, pnHalftone })
        p->hide();
    filterBigScaleBtn->setChecked(true);
    for (QToolButton* b : { EraseOutLineBtn, EraseOrganizationBtn, UsingPenRemoveBtn })
        b->setChecked(false);
    filterBigScaleBtnClick();
}

void TNewGroupingForm::ToggleColorChangePanel()
{
    if (!ColorChangeControl->isHidden()) {
        LeaveFunctionMode();
        return;
    }
    ColorChangeControl->show();
    for (QWidget* p : { pnHalftonePalette, pnGrouping, pnHalftone, filterPanel, WorkAreaPanel })
        p->hide();
    if (ColorChangeControl->currentWidget() == PenTabSheet)
        ShowPenTab();
    else
        ShowIrregularTab();
}

void TNewGroupingForm::ToggleWorkAreaPanel()
{
    if (!WorkAreaPanel->isHidden()) {
        LeaveFunctionMode();
        return;
    }
    WorkAreaPanel->show();
    for (QWidget* p : std::initializer_list<QWidget*> { ColorChangeControl, filterPanel, pnHalftonePalette, pnGrouping, pnHalftone })
        p->hide();
    LeaveSelectionTool();
    EnterSelectionTool(1);
}

void TNewGroupingForm::ToggleGroupingPanel()
{
    if (!pnGrouping->isHidden()) {
        LeaveFunctionMode();
        return;
    }
    pnGrouping->show();
    pnHalftonePalette->hide();
    sbHalftone->hide();
    sbGrouping->show();
    for (QWidget* p : std::initializer_list<QWidget*> { filterPanel, WorkAreaPanel, ColorChangeControl, pnHalftone })
        p->hide();
    pen_mTOsBtn->setChecked(false);
    irregular_mTOsBtn->setChecked(false);
}

void TNewGroupingForm::ToggleHalftonePanel()
{
    if (!pnHalftone->isHidden()) {
        LeaveFunctionMode();
        return;
    }
    ColorChangeControl->hide();
    pnGrouping->hide();
    pnHalftone->show();
    pnHalftonePalette->show();
    WorkAreaPanel->hide();
    filterPanel->hide();
    pnHalftonePalette->move(pnHalftone->x(), pnHalftone->y() + pnHalftone->height());
    sbHalftone->show();
    sbGrouping->hide();
}

void TNewGroupingForm::ShowPenTab()
{
    UsingPenRemoveBtn->setChecked(false);
    LayoutPenTab();
}

void TNewGroupingForm::LayoutPenTab()
{
    const bool single = pen_sTOsBtn->isChecked();
    (single ? sSourceBtn : mSourceBtn)->setChecked(true);
    ColorChangeControl->resize(ColumnWidth, single ? PenSingleHeight : PenMultiHeight);
    const int sizeTop = single ? PenSingleSizeTop : PenMultiSizeTop;
    Label1->move(Label1->x(), sizeTop);
    PenSize->move(PenSize->x(), sizeTop);
    singleColorPanel->setVisible(single);
    multiColorPanel->setVisible(!single);
}

void TNewGroupingForm::ShowIrregularTab()
{
    LayoutIrregularTab();
}

void TNewGroupingForm::LayoutIrregularTab()
{
    const bool single = irregular_sTOsBtn->isChecked();
    ColorChangeControl->resize(ColumnWidth, single ? IrregularSingleHeight : IrregularMultiHeight);
    sSIrregularPanel->setVisible(single);
    mSIrregularPanel->setVisible(!single);
    (single ? sSIrregularRadio : mSIrregularRadio)->setChecked(true);
}

void TNewGroupingForm::filterBigScaleBtnClick()
{
    filterPanel->resize(ColumnWidth, FilterPanelHeight);
    subFilterPanel->resize(ColumnWidth, SubFilterHeight);
    for (QWidget* w : std::initializer_list<QWidget*> { SizeLabel, RxSpinEdit1, subFilterPanel })
        w->show();
    EraseOrganizationPanel->hide();
    nooseBtn->setChecked(false);
    nooseBtn1->setChecked(false);
    if (UsingPenRemoveBtn->isChecked()) {
        filterPanel->resize(ColumnWidth, PenFilterPanelHeight);
        subFilterPanel->resize(ColumnWidth, PenSubFilterHeight);
        nooseBtn->hide();
        SizeLabel->show();
        RxSpinEdit2->show();
        RxSpinEdit1->hide();
        SizeLabel->setText(stringTable.GetString(TxtPenCleanSize));
    } else if (EraseOutLineBtn->isChecked()) {
        nooseBtn->show();
        for (QWidget* w : std::initializer_list<QWidget*> { SizeLabel, RxSpinEdit1, RxSpinEdit2 })
            w->hide();
    } else {
        nooseBtn->show();
        SizeLabel->show();
        RxSpinEdit1->show();
        RxSpinEdit2->hide();
        SizeLabel->setText(stringTable.GetString(TxtSpeckSize));
    }
    dropPick();
}
