/*
 * Runs the window of the stripe tool: two grids for the warp and weft stripes, a zoomable preview
 * with rulers and scroll bars, and the controls for crossing, thickness and angle. The stripe data
 * lives in Design; the grid delegate paints from it and sends typed values back through
 * CommitCell. Edits to the stripes end in refreshCycle, which rebuilds the pattern, then the
 * length labels, then the enabled states. InitForm attaches the tool to the open design, and
 * CloseTool saves the settings and takes back palette entries that were not applied.
 */
#include "weave/Stripe_F.h"

#include "colour/Palette.h"
#include "filemanager/FileManagerForm.h"
#include "foundation/Configuration.h"
#include "foundation/EditConventions.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "imaging/UnionBitmap.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQImage.h"
#include "views/Rulers.h"
#include "views/VQLayerImage.h"
#include "weave/StripeGlyphs.h"
#include "weave/StripeRun.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

// The preview area: the rulers above and left of the view, the scroll bars
// below and right of it.
constexpr int PreviewWidth = 300;
constexpr int PreviewHeight = 220;
constexpr int RulerSize = 18;
constexpr int ScrollSize = 14;
// What the rulers and scroll bars leave for the pattern: 300 - 18 - 14 = 268 across and 220 - 18 -
// 14 = 188 down.
constexpr int ViewWidth = PreviewWidth - RulerSize - ScrollSize;
constexpr int ViewHeight = PreviewHeight - RulerSize - ScrollSize;

// The zoom ladder of the preview, as (in, out) pairs.
constexpr int ZoomLadder[][2] = { { 1, 16 }, { 1, 12 }, { 1, 8 }, { 1, 6 }, { 1, 4 }, { 1, 3 }, { 1, 2 }, { 2, 3 },
    { 1, 1 }, { 3, 2 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 6, 1 }, { 8, 1 }, { 12, 1 }, { 16, 1 } };
// The pairs rise from 1/16 to 16, and ExecuteCommand zooms by moving to the neighbouring entry, so
// the order matters.
constexpr int ZoomSteps = int(std::size(ZoomLadder));

// Indexed by a stripe's Method value, so the order has to follow that of the methods.
const char* const MethodNames[3] = { "Normal", "Reverse", "Center" };
const char* const HeaderNames[5] = { "", "Color", "Method", "Length", "Repeat" };

// In 8 bits the colour is looked up in the palette at each painting, so a changed entry shows at
// the next repaint. Otherwise the stripe's own channels are used.
QColor stripeColour(const TStripeDesign& design, const TStripeItem& s)
{
    if (design.BitCount == 8 && design.Palette) {
        const TColorData& c = design.Palette->GetColorData(s.ColorIndex);
        return QColor(c.GetRed(), c.GetGreen(), c.GetBlue());
    }
    return QColor(s.Red, s.Green, s.Blue);
}

// Keys a cell editor lets through: digits, the point, editing and moving keys.
bool passesCellKey(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Period || key == Qt::Key_Backspace
        || key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
        || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Return
        || key == Qt::Key_Enter;
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

// The line editor's own chords: selecting, copying and pasting its text.
bool isEditingChord(const QKeyEvent& key)
{
    return key.matches(QKeySequence::SelectAll) || key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Cut)
        || key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo);
}

bool isTypedCharacter(const QKeyEvent& key)
{
    // Shift is not among the modifiers tested, so capitals count as typed, while chords with Ctrl,
    // Alt or Meta do not.
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint()
        && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Draws every cell from the stripe records; the cell texts serve only the
// editor of the length and repeat columns.
class StripeGridDelegate : public QStyledItemDelegate {
public:
    StripeGridDelegate(TStripeForm& form, int list, const TStringTable& strings, QObject* parent)
        : QStyledItemDelegate(parent), form_(form), list_(list), strings_(strings)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const int row = index.row(), column = index.column();
        const TStripeDesign& d = form_.Design;
        // The table's own headers are hidden, so row 0 and column 0 are drawn as headers here and
        // hold no stripe.
        if (row == 0 || column == 0) {
            painter->fillRect(r, option.palette.button());
            const QString text = row == 0
                ? (column == 0 ? strings_.GetString(list_ == StripeWarp ? 18 : 19)
                               : QString::fromLatin1(HeaderNames[column]))
                : QStringLiteral(" %1").arg(row);
            painter->drawText(r, Qt::AlignCenter, text);
            return;
        }
        // Grid row n shows stripe n - 1 because of the header row. The range test must come first,
        // as it guards the list access behind it. Rows past the list and placeholders are left
        // blank.
        if (!d.InRange(list_, row) || !d.Lists[size_t(list_)][size_t(row - 1)].Set) {
            painter->fillRect(r, option.palette.base());
            return;
        }
        const TStripeItem& s = d.Lists[size_t(list_)][size_t(row - 1)];
        painter->fillRect(r, option.palette.base());
        if (column == TStripeDesign::ColColor) {
            painter->fillRect(r, stripeColour(d, s));
        } else if (column == TStripeDesign::ColMethod) {
            // Limits the index to the three names whatever value Method holds.
            painter->drawText(r, Qt::AlignCenter, QString::fromLatin1(MethodNames[std::min<int>(s.Method, 2)]));
        } else {
            painter->drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, d.CellValue(list_, row, column));
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("StripeCellEditor"));
        // Takes the value from the design rather than from the model, selected so that the first
        // key typed replaces it.
        editor->setText(form_.Design.CellValue(list_, index.row(), index.column()));
        editor->selectAll();
        return editor;
    }
    // Left empty because the base class would overwrite the editor with the model's text, and
    // createEditor has already filled it.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The value goes to the design and not into the model. The cast relies on createEditor
        // making a QLineEdit.
        form_.CommitCell(list_, index.row(), index.column(), static_cast<QLineEdit*>(editor)->text());
    }

protected:
    // Other characters (letters, a comma) stay in the text, which is then
    // refused as no number when it is committed: they must not run the
    // frame's shortcuts nor leave a part of the value behind. Other keys
    // end the editing without taking the text. The second click of the
    // double click that opened the editor lands in it: the whole value stays
    // selected rather than the digits after the point.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                edit->selectAll();
                return true;
            }
        auto* editor = qobject_cast<QWidget*>(watched);
        // Every chord pressed in the editor is the editor's: none runs a
        // shortcut of the frame. A modifier pressed alone keeps the editor
        // open, so the chord it starts still reaches it.
        if (editor && event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Returning false hands the key to the line editor untouched, without the delegate
            // acting on it.
            if (isModifierKey(key->key()) || isEditingChord(*key))
                return false;
            if (!passesCellKey(key->key()) && !isTypedCharacter(*key)) {
                // Closing without a commit signal drops the typed text, so CommitCell is not
                // called.
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                return true;
            }
        }
        // The remaining keys take the base class's route, where Enter commits the text and closes
        // the editor.
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    TStripeForm& form_;
    int list_;
    const TStringTable& strings_;
};

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const QString& caption, const QRect& at)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setGeometry(at);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& at)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(at);
    return l;
}

} // namespace

TStripeForm::TStripeForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("StripeForm"));
    // The strings have to be loaded before the controls are built, since captions and hints are
    // read from them there.
    strings_.LoadStrings(BinFolder, LanguageName, QStringLiteral("Stripe"));
    common_.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
    messages_.LoadStrings(BinFolder, LanguageName, QStringLiteral("Message"));
    setWindowTitle(strings_.GetString(0));
    setFixedSize(640, 560);
    buildControls();
    buildGrids();
    for (QWidget* w : { static_cast<QWidget*>(this), static_cast<QWidget*>(sttxtRatio),
             static_cast<QWidget*>(sttxtWarpLength), static_cast<QWidget*>(sttxtWeftLength) })
        ApplyProgramFont(w);
}

TStripeForm::~TStripeForm() = default;

void TStripeForm::buildPreviewFrame()
{
    // Everything is placed from a margin of 4: the view starts at 4 + 18 = 22 both ways, the lower
    // bar lies at y = 22 + 188 = 210 and the right one at x = 22 + 268 = 290.
    rulerWeft = new TRuler(this);
    rulerWeft->setObjectName(QStringLiteral("rulerWeft"));
    rulerWeft->SetOrientations(soRHori);
    rulerWeft->setGeometry(4 + RulerSize, 4, ViewWidth, RulerSize);
    rulerWarp = new TRuler(this);
    rulerWarp->setObjectName(QStringLiteral("rulerWarp"));
    rulerWarp->SetOrientations(soRVert);
    rulerWarp->setGeometry(4, 4 + RulerSize, RulerSize, ViewHeight);
    scrlbrWeft = new QScrollBar(Qt::Horizontal, this);
    scrlbrWeft->setObjectName(QStringLiteral("scrlbrWeft"));
    scrlbrWeft->setGeometry(4 + RulerSize, 4 + RulerSize + ViewHeight, ViewWidth, ScrollSize);
    scrlbrWarp = new QScrollBar(Qt::Vertical, this);
    scrlbrWarp->setObjectName(QStringLiteral("scrlbrWarp"));
    scrlbrWarp->setGeometry(4 + RulerSize + ViewWidth, 4 + RulerSize, ScrollSize, ViewHeight);
    for (QScrollBar* bar : { scrlbrWeft, scrlbrWarp }) {
        bar->setRange(0, 0);
        bar->setEnabled(false);
        // Moving a bar shifts its ruler and cuts out the preview anew. teximgStripePositionChange
        // blocks this signal while it sets the bars and moves the rulers itself.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            (bar == scrlbrWeft ? rulerWeft : rulerWarp)->SetStart(value);
            showPreviewPart();
        });
    }
}

void TStripeForm::buildControls()
{
    teximgStripe = label(this, "teximgStripe", QString(), QRect(4 + RulerSize, 4 + RulerSize, ViewWidth, ViewHeight));
    teximgStripe->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    teximgStripe->setStyleSheet(QStringLiteral("background: white"));
    buildPreviewFrame();

    rzgrbxAmendment = new QGroupBox(strings_.GetString(1), this);
    rzgrbxAmendment->setObjectName(QStringLiteral("rzgrbxAmendment"));
    rzgrbxAmendment->setGeometry(310, 4, 326, 54);
    spbtnAdd = toolButton(rzgrbxAmendment, "spbtnAdd", strings_.GetString(3), strings_.GetString(40), QRect(6, 20, 48, 26));
    spbtnDelete = toolButton(rzgrbxAmendment, "spbtnDelete", strings_.GetString(4), strings_.GetString(41), QRect(56, 20, 48, 26));
    spbtnMakeSame = toolButton(rzgrbxAmendment, "spbtnMakeSame", strings_.GetString(20), strings_.GetString(42), QRect(106, 20, 60, 26));
    spbtnDeleteWarp = toolButton(rzgrbxAmendment, "spbtnDeleteWarp", strings_.GetString(21), strings_.GetString(43), QRect(168, 20, 50, 26));
    spbtnDeleteWeft = toolButton(rzgrbxAmendment, "spbtnDeleteWeft", strings_.GetString(22), strings_.GetString(44), QRect(220, 20, 50, 26));
    spbtnDeleteAll = toolButton(rzgrbxAmendment, "spbtnDeleteAll", strings_.GetString(2), strings_.GetString(45), QRect(272, 20, 50, 26));
    // These two buttons arm a mode rather than act at once: StringGridMouseDown carries it out at
    // the next press on a grid.
    spbtnAdd->setCheckable(true);
    spbtnDelete->setCheckable(true);
    for (QToolButton* b : { spbtnAdd, spbtnDelete, spbtnMakeSame, spbtnDeleteWarp, spbtnDeleteWeft, spbtnDeleteAll })
        SetStripeGlyph(b);

    rzcbobxMethod = new QComboBox(this);
    rzcbobxMethod->setObjectName(QStringLiteral("rzcbobxMethod"));
    rzcbobxMethod->addItems({ strings_.GetString(23), strings_.GetString(24) });
    rzcbobxMethod->setGeometry(310, 64, 100, 24);
    rztbrOverlap = new QSlider(Qt::Horizontal, this);
    rztbrOverlap->setObjectName(QStringLiteral("rztbrOverlap"));
    rztbrOverlap->setRange(1, 100);
    rztbrOverlap->setValue(50);
    rztbrOverlap->setGeometry(414, 64, 150, 24);
    nedOverlap = new QSpinBox(this);
    nedOverlap->setObjectName(QStringLiteral("nedOverlap"));
    nedOverlap->setRange(1, 100);
    nedOverlap->setValue(50);
    nedOverlap->setGeometry(568, 64, 64, 24);

    label(this, "rzlblSize", common_.GetString(31), QRect(310, 94, 40, 24));
    rzcbobxSize = new QComboBox(this);
    rzcbobxSize->setObjectName(QStringLiteral("rzcbobxSize"));
    rzcbobxSize->addItems({ strings_.GetString(7), common_.GetString(35) });
    rzcbobxSize->setGeometry(352, 94, 80, 24);
    rzbbtnSpreadView = new QPushButton(strings_.GetString(6), this);
    rzbbtnSpreadView->setObjectName(QStringLiteral("rzbbtnSpreadView"));
    rzbbtnSpreadView->setCheckable(true);
    rzbbtnSpreadView->setGeometry(436, 94, 100, 24);
    label(this, "rzlblRatio", strings_.GetString(13), QRect(540, 94, 40, 24));
    sttxtRatio = label(this, "sttxtRatio", QStringLiteral("100 %"), QRect(582, 94, 54, 24));

    rzlblThickness = label(this, "rzlblThickness", strings_.GetString(12), QRect(310, 124, 70, 24));
    nedThick = new QDoubleSpinBox(this);
    nedThick->setObjectName(QStringLiteral("nedThick"));
    nedThick->setDecimals(2);
    nedThick->setRange(0, 100000);
    nedThick->setValue(2.54);
    nedThick->setGeometry(382, 124, 90, 24);
    rzlblThickUnit = label(this, "rzlblThickUnit", QStringLiteral("Cm"), QRect(476, 124, 40, 24));

    label(this, "rzlblAngle", common_.GetString(38), QRect(310, 154, 50, 24));
    rzcbobxAngle = new QComboBox(this);
    rzcbobxAngle->setObjectName(QStringLiteral("rzcbobxAngle"));
    rzcbobxAngle->setEditable(true);
    rzcbobxAngle->setInsertPolicy(QComboBox::NoInsert);
    SelectTextOnClick(rzcbobxAngle);
    rzcbobxAngle->addItems({ "0", "45", "90", "135", "180", "225", "270", "315" });
    rzcbobxAngle->setGeometry(362, 154, 80, 24);
    rzbbtnOneRepeat = new QPushButton(strings_.GetString(11), this);
    rzbbtnOneRepeat->setObjectName(QStringLiteral("rzbbtnOneRepeat"));
    rzbbtnWhole = new QPushButton(common_.GetString(35), this);
    rzbbtnWhole->setObjectName(QStringLiteral("rzbbtnWhole"));
    for (QPushButton* b : { rzbbtnOneRepeat, rzbbtnWhole }) {
        b->setCheckable(true);
        // Exclusive within their parent, so one of the two stays pressed once the default is set
        // below.
        b->setAutoExclusive(true);
    }
    rzbbtnOneRepeat->setChecked(true);
    rzbbtnOneRepeat->setGeometry(446, 154, 90, 24);
    rzbbtnWhole->setGeometry(540, 154, 60, 24);
    rzbbtnRun = new QPushButton(common_.GetString(26), this);
    rzbbtnRun->setObjectName(QStringLiteral("rzbbtnRun"));
    rzbbtnRun->setGeometry(310, 186, 80, 28);

    label(this, "rzlblWarpLength", strings_.GetString(16), QRect(4, 230, 90, 20));
    sttxtWarpLength = label(this, "sttxtWarpLength", QStringLiteral("0 Cm"), QRect(96, 230, 90, 20));
    label(this, "rzlblWeftLength", strings_.GetString(17), QRect(190, 230, 90, 20));
    sttxtWeftLength = label(this, "sttxtWeftLength", QStringLiteral("0 Cm"), QRect(282, 230, 90, 20));
    spbtnFile = toolButton(this, "spbtnFile", common_.GetString(36), common_.GetString(36), QRect(540, 186, 44, 28));
    spbtnExit = toolButton(this, "spbtnExit", common_.GetString(24), common_.GetString(24), QRect(588, 186, 44, 28));
    SetStripeGlyph(spbtnFile);
    SetStripeGlyph(spbtnExit);

    connect(spbtnAdd, &QToolButton::clicked, this, [this] { spbtnAddClick(); });
    connect(spbtnDelete, &QToolButton::clicked, this, [this] { spbtnDeleteClick(); });
    connect(spbtnMakeSame, &QToolButton::clicked, this, [this] { spbtnMakeSameClick(); });
    connect(spbtnDeleteWarp, &QToolButton::clicked, this, [this] { DeleteStripeClick(0); });
    connect(spbtnDeleteWeft, &QToolButton::clicked, this, [this] { DeleteStripeClick(1); });
    connect(spbtnDeleteAll, &QToolButton::clicked, this, [this] { DeleteStripeClick(2); });
    // activated is sent for a choice by the user, not for setCurrentIndex. MakeStripeImage can
    // therefore reset the method without starting itself again.
    connect(rzcbobxMethod, &QComboBox::activated, this, [this] { rzcbobxMethodChange(); });
    connect(rztbrOverlap, &QSlider::valueChanged, this, [this] { rztbrOverlapChange(); });
    // The slider and the spin box set each other. This ends by itself, because Qt sends
    // valueChanged when the value really differs.
    connect(nedOverlap, &QSpinBox::valueChanged, this, [this](int v) { rztbrOverlap->setValue(v); });
    connect(rzcbobxSize, &QComboBox::activated, this, [this] { rzcbobxSizeChange(); });
    connect(rzbbtnSpreadView, &QPushButton::clicked, this, [this] { rzbbtnSpreadViewClick(); });
    connect(nedThick, &QDoubleSpinBox::valueChanged, this, [this] { nedThickChange(); });
    // Each change of the number is stored at once by nedThickChange, but the pattern is rebuilt
    // when the editing is finished, not at every step.
    connect(nedThick, &QDoubleSpinBox::editingFinished, this, [this] { refreshCycle(); });
    connect(rzcbobxAngle->lineEdit(), &QLineEdit::editingFinished, this, [this] { rzcbobxAngleChange(); });
    connect(rzcbobxAngle, &QComboBox::activated, this, [this] { rzcbobxAngleChange(); });
    connect(rzbbtnRun, &QPushButton::clicked, this, [this] { rzbbtnRunClick(); });
    connect(spbtnFile, &QToolButton::clicked, this, [this] { spbtnFileClick(); });
    connect(spbtnExit, &QToolButton::clicked, this, [this] { spbtnExitClick(); });
}

void TStripeForm::buildGrids()
{
    for (int list : { StripeWarp, StripeWeft }) {
        auto* grid = new QTableWidget(StripeGridRows, 5, this);
        grid->setObjectName(QString::fromLatin1(list == StripeWarp ? "rzgrdWarp" : "rzgrdWeft"));
        // The list number also sets the place: 0 starts at x = 4 and 1 at x = 320.
        grid->setGeometry(4 + list * 316, 256, 312, 298);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(20);
        const int widths[5] = { 40, 55, 55, 55, 55 };
        for (int c = 0; c < 5; ++c)
            grid->setColumnWidth(c, widths[c]);
        grid->setItemDelegate(new StripeGridDelegate(*this, list, strings_, grid));
        // The table opens no editor on its own. StringGridMouseDown and typeIntoCell decide when a
        // cell may be edited.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Two filters are needed: mouse events arrive at the viewport, key events at the table
        // itself.
        grid->viewport()->installEventFilter(this);
        grid->installEventFilter(this);
        (list == StripeWarp ? rzgrdWarp : rzgrdWeft) = grid;
    }
}

// ---- tool protocol -------------------------------------------------------------------

void TStripeForm::InitForm()
{
    // Without an open design that has a palette and a bitmap the tool does not start, and
    // initialised_ is not set.
    TMainImageForm* design = MainImageForm;
    if (!design || !design->Palette || !design->iMainImage || !design->iMainImage->CurrentBitmap)
        return;
    Design.Unit = design->UnitType;
    // Any depth other than 8 bits is handled as 24-bit colour.
    Design.BitCount = design->iMainImage->CurrentBitmap->BitsPerPixel == 8 ? 8 : 24;
    Design.Dpi = design->CanvasSize.DPI > 0 ? design->CanvasSize.DPI : 160;
    // Borrowed from the main form, not owned, so the palette must stay alive while the tool uses
    // it.
    Design.Palette = design->Palette.get();
    // Read before the settings are loaded, because it is the value that closing goes back to and
    // loading may bring stripe colours into the palette.
    Design.SavedUseColor = Design.Palette->GetUseColor();
    writtenAsideUse_ = -1;
    Design.OwnColours = {};
    Design.CurrentIndex = Hooks::PaletteWindow().ChoiceIndex();
    // One inch in pixels, the starting thickness until the loaded settings or the user change it.
    Design.Thickness = Design.Dpi;
    for (TRuler* ruler : { rulerWeft, rulerWarp }) {
        ruler->SetUnit(TUnit(Design.Unit));
        ruler->SetDPI(Design.Dpi);
    }
    QString angleText;
    // Taken before LoadIni for the same reason: OwnColoursAdded needs the state from before the
    // load.
    const int countBefore = Design.Palette->GetColorCount();
    Design.LoadIni(UserDezudezFile(Design.BitCount == 8 ? QStringLiteral("Stripe.ini") : QStringLiteral("StripeFull.ini")), angleText);
    Design.OwnColoursAdded(Design.SavedUseColor, countBefore);
    rzcbobxAngle->setEditText(angleText);
    // setEditText does not send the signals this handler is connected to, so the loaded text is
    // checked by calling it here.
    rzcbobxAngleChange();
    rztbrOverlap->hide();
    nedOverlap->hide();
    // Set once the design is loaded. Until then rztbrOverlapChange stores values without drawing a
    // pattern.
    initialised_ = true;
    move(4, 30);
    show();
    refreshCycle();
}

void TStripeForm::CloseTool()
{
    if (!initialised_)
        return;
    // Saved under a file name that depends on the depth, so 8-bit and 24-bit designs keep separate
    // stripe settings.
    Design.SaveIni(UserDezudezFile(Design.BitCount == 8 ? QStringLiteral("Stripe.ini") : QStringLiteral("StripeFull.ini")),
        rzcbobxAngle->currentText());
    hide();
    // Has to be asked before initialised_ is cleared, since holdsStripeColours depends on it.
    if (holdsStripeColours()) {
        Design.Palette->SetUseColor(uint16_t(Design.SavedUseColor));
        paletteChanged();
    }
    initialised_ = false;
    writtenAsideUse_ = -1;
}

// Until a Run the entries the stripes brought into use are the tool's, not
// the design's: they go when the tool closes.
bool TStripeForm::holdsStripeColours() const
{
    return initialised_ && Design.BitCount == 8 && !Applied && Design.Palette;
}

// A write while the tool is open (the autosave) gets the design as closing
// the tool leaves it; the stripes' entries come back once it is written.
void TStripeForm::DesignToBeWritten()
{
    // A value of 0 or more means a write is already under way. A second call must leave it alone,
    // or the stripes' use colour would be replaced by the saved one and lost.
    if (writtenAsideUse_ >= 0 || !holdsStripeColours() || Design.Palette->GetUseColor() == Design.SavedUseColor)
        return;
    writtenAsideUse_ = Design.Palette->GetUseColor();
    Design.Palette->SetUseColor(uint16_t(Design.SavedUseColor));
}

void TStripeForm::DesignWritten()
{
    // The marker is cleared in any case, so the next write starts fresh even if nothing is put
    // back.
    const int use = std::exchange(writtenAsideUse_, -1);
    // Puts the value back if nobody changed it meanwhile. With 20 saved and 24 in use, the write
    // sees 20 and 24 returns; if the use colour has become 21 by then, 21 stays.
    if (use >= 0 && holdsStripeColours() && Design.Palette->GetUseColor() == Design.SavedUseColor)
        Design.Palette->SetUseColor(uint16_t(use));
}

void TStripeForm::RefreshCurrentColor()
{
    Design.CurrentIndex = Hooks::PaletteWindow().ChoiceIndex();
}

void TStripeForm::UnitChanged(int unit)
{
    // Incomplete stripes block the change and are reported first, even when the unit is the same.
    if (!Design.AllComplete()) {
        showIncompleteDialog();
        return;
    }
    if (unit == Design.Unit)
        return;
    // The unit changes how lengths are shown and leaves the pixels alone, so the texts are
    // refreshed and the pattern is not rebuilt.
    Design.Unit = unit;
    rulerWeft->SetUnit(TUnit(unit));
    rulerWarp->SetUnit(TUnit(unit));
    repaintGrids();
    ShowStripeLength();
}

void TStripeForm::ExecuteCommand(const QString& name)
{
    const bool in = name == QStringLiteral("ZoomIn");
    // Command names other than the two zoom ones are ignored.
    if (!in && name != QStringLiteral("ZoomOut"))
        return;
    for (int i = 0; i < ZoomSteps; ++i)
        if (ZoomLadder[i][0] == zoomIn_ && ZoomLadder[i][1] == zoomOut_) {
            const int next = in ? i + 1 : i - 1;
            // At either end of the ladder the command has no effect.
            if (next >= 0 && next < ZoomSteps)
                setZoom(ZoomLadder[next][0], ZoomLadder[next][1]);
            return;
        }
}

void TStripeForm::setZoom(int in, int out)
{
    if (in == zoomIn_ && out == zoomOut_)
        return;
    zoomIn_ = in;
    zoomOut_ = out;
    rulerWeft->SetZoom(double(in) / out);
    rulerWarp->SetZoom(double(in) / out);
    // The laid parts do not depend on the zoom, so they are not made again.
    MakeStripeImage(false);
}

// ---- grid input ------------------------------------------------------------------------

bool TStripeForm::eventFilter(QObject* watched, QEvent* event)
{
    for (int list : { StripeWarp, StripeWeft }) {
        QTableWidget* grid = gridOf(list);
        // The filter is installed in buildGrids before the member is assigned, so an event may
        // arrive while the pointer is still null.
        if (!grid)
            continue;
        if (watched == grid->viewport() && event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex at = grid->indexAt(mouse->position().toPoint());
            // The press does not reach the table, so the current cell is set by hand. A left click
            // takes the cell under the mouse; a middle click changes the column and keeps the
            // current row, and the colour is then picked from that row.
            if (at.isValid() && mouse->button() == Qt::LeftButton)
                grid->setCurrentCell(at.row(), at.column());
            else if (at.isValid() && mouse->button() == Qt::MiddleButton)
                grid->setCurrentCell(grid->currentRow(), at.column());
            StringGridMouseDown(list, mouse->button(), grid->currentRow(), grid->currentColumn());
            return true;
        }
        // Swallowed so that the table does not act on the second click after the press has been
        // handled above.
        if (watched == grid->viewport() && event->type() == QEvent::MouseButtonDblClick)
            return true;
        // A character typed on the table is the table's, never a shortcut
        // of the frame: the press comes back below.
        if (watched == grid && event->type() == QEvent::ShortcutOverride
            && isTypedCharacter(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        // The result decides whether the table still sees the key: true ends it here, false leaves
        // it to the table.
        if (watched == grid && event->type() == QEvent::KeyPress)
            return typeIntoCell(list, *static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

// Carries out a press on a grid. An armed Add or Delete comes before the meaning of the column and
// is released first, so it serves one click even when the list refuses the change.
void TStripeForm::StringGridMouseDown(int list, Qt::MouseButton button, int row, int column)
{
    QTableWidget* grid = gridOf(list);
    if (spbtnAdd->isChecked()) {
        spbtnAdd->setChecked(false);
        if (Design.InsertPlaceholder(list, row)) {
            grid->viewport()->update();
            refreshCycle();
        }
        return;
    }
    if (spbtnDelete->isChecked()) {
        spbtnDelete->setChecked(false);
        if (Design.DeleteRow(list, row)) {
            grid->viewport()->update();
            refreshCycle();
        }
        return;
    }
    // Row 0 is the painted header, and a table without a current cell reports -1.
    if (row < 1)
        return;
    if (column == TStripeDesign::ColColor) {
        if (button == Qt::MiddleButton) {
            // A negative index means there is no colour to pick, and the choice in the palette
            // window stays.
            const int index = Design.PickCellColour(list, row);
            if (index >= 0)
                Hooks::PaletteWindow().SetChoiceIndex(index);
            return;
        }
        // A colour may also go into the first free row, which is how a list grows. With 3 stripes
        // the rows 1 to 4 are accepted, as long as the grid has them.
        if (row > int(Design.Lists[size_t(list)].size()) + 1 || row >= StripeGridRows)
            return;
        Design.ColourCell(list, row);
    } else if (column == TStripeDesign::ColMethod) {
        if (!Design.InRange(list, row))
            return;
        Design.StepMethod(list, row);
    } else if (column == TStripeDesign::ColLength || column == TStripeDesign::ColRepeat) {
        // A placeholder has no length or repeat to edit. Nothing is refreshed here, since the
        // value changes later in CommitCell.
        if (Design.InRange(list, row) && Design.Lists[size_t(list)][size_t(row - 1)].Set)
            grid->edit(grid->model()->index(row, column));
        return;
    } else {
        return;
    }
    // Reached after a colour or method change, both of which alter the pattern.
    grid->viewport()->update();
    refreshCycle();
}

// A digit or the point typed on the current length or repeat cell of a
// stripe starts its editor with that key in place of the old value, as when
// the cell was clicked; any other character does nothing, and the other
// keys keep their meaning for the grid.
bool TStripeForm::typeIntoCell(int list, const QKeyEvent& key)
{
    QTableWidget* grid = gridOf(list);
    const int row = grid->currentRow(), column = grid->currentColumn();
    const bool typed = (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) || key.key() == Qt::Key_Period;
    // Where no editor may open, printable characters are swallowed so that the table's keyboard
    // search does not start, while arrows and other keys pass on to the table.
    if (!typed || (column != TStripeDesign::ColLength && column != TStripeDesign::ColRepeat)
        || !Design.InRange(list, row) || !Design.Lists[size_t(list)][size_t(row - 1)].Set)
        return isTypedCharacter(key);
    const QModelIndex cell = grid->model()->index(row, column);
    grid->edit(cell);
    QWidget* editor = grid->indexWidget(cell);
    // If no editor was opened, the key is left to the table.
    if (!editor)
        return false;
    // The key that opened the editor is sent to it again as a new event. The old value is
    // selected, so typing 5 on a cell showing 12 leaves 5.
    QKeyEvent again(key.type(), key.key(), key.modifiers(), key.text());
    QApplication::sendEvent(editor, &again);
    return true;
}

void TStripeForm::CommitCell(int list, int row, int column, const QString& text)
{
    // An applied value rebuilds the pattern and a refused one brings a message. Any other result
    // does neither, and the repaint below shows what the design holds.
    const TCellEdit edit = Design.SetCellValue(list, row, column, text);
    if (edit == TCellEdit::Applied)
        refreshCycle();
    else if (edit == TCellEdit::Refused)
        // Told once the editor has gone: a dialog now would take the focus
        // from the editor that is being closed.
        QTimer::singleShot(0, this, [this, column] {
            showStripeMessage(column == TStripeDesign::ColRepeat ? 47 : 46);
        });
    // Whatever came of the edit, the cursor then moves one row down and stops at the last row of
    // the grid.
    QTableWidget* grid = gridOf(list);
    grid->viewport()->update();
    // The next row is current once the editor has gone.
    QTimer::singleShot(0, grid, [grid, row, column] { grid->setCurrentCell(std::min(row + 1, StripeGridRows - 1), column); });
}

// ---- buttons ----------------------------------------------------------------------------

void TStripeForm::spbtnAddClick()
{
    // Add and Delete exclude each other, so arming one releases the other.
    spbtnDelete->setChecked(false);
    if (!spbtnAdd->isChecked())
        return;
    // Unfinished stripes must be completed first. The button is released again, since the click
    // has already pressed it.
    if (!Design.AllComplete()) {
        spbtnAdd->setChecked(false);
        showIncompleteDialog();
        return;
    }
    // Refused when both lists are full. One with room is enough, as the grid the user will click
    // is not known yet.
    if (Design.Lists[0].size() >= size_t(StripeGridRows) && Design.Lists[1].size() >= size_t(StripeGridRows)) {
        spbtnAdd->setChecked(false);
        showPlainMessage(messages_.GetString(79));
    }
}

void TStripeForm::spbtnDeleteClick()
{
    spbtnAdd->setChecked(false);
    // Releasing the button needs no check; arming it does, because incomplete stripes have to be
    // finished first.
    if (spbtnDelete->isChecked() && !Design.AllComplete()) {
        spbtnDelete->setChecked(false);
        showStripeMessage(27);
    }
}

void TStripeForm::spbtnMakeSameClick()
{
    // Needs stripes in at least one list, otherwise there is nothing to copy.
    if (!Design.HasStripes(StripeWarp) && !Design.HasStripes(StripeWeft))
        return;
    Design.MakeSame();
    repaintGrids();
    refreshCycle();
}

// The tag comes from the buttons: 0 for warp, 1 for weft, 2 for both lists.
void TStripeForm::DeleteStripeClick(int tag)
{
    Design.DeleteStripes(tag);
    if (tag == 2)
        paletteChanged();
    repaintGrids();
    refreshCycle();
}

void TStripeForm::rzcbobxMethodChange()
{
    // The combo box holds Gauze at 0 and Mixture at 1, and the overlap controls belong to Mixture
    // alone.
    Design.CrossMethod = rzcbobxMethod->currentIndex() == 1 ? cmMixture : cmGauze;
    rztbrOverlap->setVisible(Design.CrossMethod == cmMixture);
    nedOverlap->setVisible(Design.CrossMethod == cmMixture);
    // Another method crosses the same parts again, so they are not remade.
    MakeStripeImage(false);
}

void TStripeForm::rztbrOverlapChange()
{
    // The slider's value is the one stored. The spin box follows it, and its own changes come in
    // through the slider.
    nedOverlap->setValue(rztbrOverlap->value());
    Design.Overlap = rztbrOverlap->value();
    if (initialised_)
        MakeStripeImage(false);
}

void TStripeForm::nedThickChange()
{
    // Stores the value without drawing. The pattern follows at editingFinished.
    Design.SetThickness(nedThick->value());
}

void TStripeForm::rzcbobxAngleChange()
{
    bool ok = false;
    // Leaves a plain whole number from 0 to 360 in the box, which angle() then reads: 400 becomes
    // 360, -5 becomes 0, abc becomes 0 and 045 becomes 45.
    const int value = rzcbobxAngle->currentText().trimmed().toInt(&ok);
    const int clamped = ok ? std::clamp(value, 0, 360) : 0;
    if (!ok || clamped != value || rzcbobxAngle->currentText() != QString::number(value))
        rzcbobxAngle->setEditText(QString::number(clamped));
}

// Relies on rzcbobxAngleChange having cleaned the text. Text that is no number would give 0.
int TStripeForm::angle() const
{
    return rzcbobxAngle->currentText().toInt();
}

void TStripeForm::rzcbobxSizeChange()
{
    ViewStripeImage(rzcbobxSize->currentIndex());
}

void TStripeForm::rzbbtnSpreadViewClick()
{
    if (!Design.AllComplete()) {
        // The click has already switched the button, so it is switched back when the view may not
        // change.
        rzbbtnSpreadView->setChecked(!rzbbtnSpreadView->isChecked());
        showIncompleteDialog();
        return;
    }
    // Leaving the spread view returns to the chosen size, or to actual size when the size box is
    // disabled.
    if (rzbbtnSpreadView->isChecked())
        SpreadView();
    else
        ViewStripeImage(rzcbobxSize->isEnabled() ? rzcbobxSize->currentIndex() : 0);
}

void TStripeForm::spbtnExitClick()
{
    if (OnCloseRequest)
        OnCloseRequest();
}

void TStripeForm::closeEvent(QCloseEvent* event)
{
    // The window does not close itself. It asks through OnCloseRequest, so that closing by the
    // title bar takes the same way as the exit button.
    event->ignore();
    spbtnExitClick();
}

// ---- the refresh cycle --------------------------------------------------------------------

void TStripeForm::refreshCycle()
{
    // Comes first because it may fall back from Mixture to Gauze, and UpdateStripeControls shows
    // or hides the overlap controls by that method.
    MakeStripeImage(true);
    ShowStripeLength();
    UpdateStripeControls();
}

void TStripeForm::repaintGrids()
{
    rzgrdWarp->viewport()->update();
    rzgrdWeft->viewport()->update();
}

void TStripeForm::MakeStripeImage(bool remakeParts)
{
    const TMessageCode code = Design.MakeStripeImage(remakeParts);
    // The palette has no room for another mixed colour. setCurrentIndex does not call
    // rzcbobxMethodChange, so the method and the two overlap controls are set by hand to match.
    if (code == StripeMixturePaletteFull) {
        showStripeMessage(25);
        rzcbobxMethod->setCurrentIndex(0);
        Design.CrossMethod = cmGauze;
        rztbrOverlap->hide();
        nedOverlap->hide();
    } else if (code != 0) {
        ShowMessageCode(code, mbOK);
    }
    // Called whatever the code, since mixing can add palette entries even when it stops early.
    paletteChanged();
    const TStripeRaster& p = Design.PatternBitmap;
    // Spreading is offered when the pattern leaves room in one direction, the size choice when it
    // fills at least one. In the 268 x 188 view, 100 x 100 allows spreading alone, 400 x 100 both,
    // and 400 x 300 the size choice alone.
    rzbbtnSpreadView->setEnabled(!p.Empty() && (p.Width < ViewWidth || p.Height < ViewHeight));
    rzcbobxSize->setEnabled(!(p.Width < ViewWidth && p.Height < ViewHeight));
    // The size view comes before the spread view when both are possible.
    if (rzcbobxSize->isEnabled())
        ViewStripeImage(rzcbobxSize->currentIndex());
    else if (rzbbtnSpreadView->isEnabled() && rzbbtnSpreadView->isChecked())
        SpreadView();
    else
        ViewStripeImage(0);
}

void TStripeForm::ShowStripeLength()
{
    const QString unit = TMainImageForm::UnitToText(Design.Unit);
    sttxtWarpLength->setText(Design.LengthText(StripeWarp, unit));
    sttxtWeftLength->setText(Design.LengthText(StripeWeft, unit));
    rzlblThickUnit->setText(unit);
    // Without the block, nedThickChange would run and write the number shown, rounded to two
    // decimals, back into the design.
    const QSignalBlocker block(nedThick);
    nedThick->setValue(Design.ThicknessInUnit());
}

void TStripeForm::UpdateStripeControls()
{
    const bool warp = Design.HasStripes(StripeWarp), weft = Design.HasStripes(StripeWeft);
    // A crossing needs both lists, so the method has no meaning with one.
    rzcbobxMethod->setEnabled(warp && weft);
    rztbrOverlap->setVisible(warp && weft && Design.CrossMethod == cmMixture);
    nedOverlap->setVisible(warp && weft && Design.CrossMethod == cmMixture);
    spbtnAdd->setEnabled(warp || weft);
    spbtnDelete->setEnabled(warp || weft);
    // Buttons with nothing to act on wait for stripes.
    spbtnMakeSame->setEnabled(warp || weft);
    spbtnDeleteAll->setEnabled(warp || weft);
    spbtnDeleteWarp->setEnabled(warp);
    spbtnDeleteWeft->setEnabled(weft);
    // With stripes in both lists each one's laid length gives the other its cross size, so the
    // thickness matters while one of them is empty.
    for (QWidget* w : std::initializer_list<QWidget*> { nedThick, rzlblThickness, rzlblThickUnit })
        w->setEnabled(!(warp && weft));
}

QImage TStripeForm::patternImage() const
{
    const TStripeRaster& p = Design.PatternBitmap;
    if (p.Empty())
        return QImage();
    if (p.BytesPerPixel == 3) {
        // Wraps the raster's memory without owning it; the copy below makes the image independent
        // of later rebuilds. The stride is given because the rows have no padding, while QImage
        // would otherwise expect them aligned to 4 bytes.
        QImage image(p.Pixels.data(), p.Width, p.Height, p.Stride(), QImage::Format_BGR888);
        return image.copy();
    }
    QImage image(p.Pixels.data(), p.Width, p.Height, p.Stride(), QImage::Format_Indexed8);
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        const TColorData& c = Design.Palette ? Design.Palette->GetColorData(i) : TColorData();
        table[i] = qRgb(c.GetRed(), c.GetGreen(), c.GetBlue());
    }
    // Index 255 is shown white whatever the palette holds there.
    table[255] = qRgb(255, 255, 255);
    image.setColorTable(table);
    return image.copy();
}

void TStripeForm::setPreview(const QImage& image)
{
    preview_ = image;
    // The bars must be set first, because showPreviewPart reads its position from them.
    teximgStripePositionChange();
    showPreviewPart();
}

// The scroll bars reach over what the view cannot show at this zoom; the
// rulers start where the view does.
void TStripeForm::teximgStripePositionChange()
{
    // The part of the image the view can hold, in image pixels: 268 across at 1:1, 134 at 2:1 and
    // 536 at 1:2.
    const int visible[2] = { ViewWidth * zoomOut_ / zoomIn_, ViewHeight * zoomOut_ / zoomIn_ };
    const int size[2] = { preview_.width(), preview_.height() };
    QScrollBar* const bars[2] = { scrlbrWeft, scrlbrWarp };
    TRuler* const rulers[2] = { rulerWeft, rulerWarp };
    for (int i = 0; i < 2; ++i) {
        // Changing the range can move the value. The block avoids drawing once for each bar, and
        // setPreview draws when both are ready.
        const QSignalBlocker quiet(bars[i]);
        if (visible[i] < size[i]) {
            // An image 500 wide at 1:1 can scroll by 500 - 268 = 232, in steps of 23 and pages of
            // 46.
            const int max = size[i] - visible[i];
            bars[i]->setEnabled(true);
            bars[i]->setRange(0, max);
            bars[i]->setSingleStep(std::max(1, max / 10));
            bars[i]->setPageStep(std::max(1, max / 5));
        } else {
            // The empty range also brings the position back to 0, so the ruler starts at the edge
            // again.
            bars[i]->setRange(0, 0);
            bars[i]->setEnabled(false);
        }
        // With the bar's signal blocked, the ruler has to be moved here.
        rulers[i]->SetStart(bars[i]->value());
    }
}

void TStripeForm::showPreviewPart()
{
    if (preview_.isNull()) {
        teximgStripe->setPixmap(QPixmap());
        return;
    }
    // One more pixel each way covers the one cut at the edge: at 3:1 the view holds 89.3 pixels,
    // the division gives 89 and the part takes 90. It is limited to the image, since a copy beyond
    // it would add blank pixels.
    const QRect part = QRect(scrlbrWeft->value(), scrlbrWarp->value(), ViewWidth * zoomOut_ / zoomIn_ + 1,
        ViewHeight * zoomOut_ / zoomIn_ + 1)
                           .intersected(preview_.rect());
    QImage shown = preview_.copy(part);
    // A narrow part could shrink to nothing, 5 pixels at 1:16 for example, so at least one is
    // kept.
    if (zoomIn_ != 1 || zoomOut_ != 1)
        shown = shown.scaled(std::max(1, shown.width() * zoomIn_ / zoomOut_),
            std::max(1, shown.height() * zoomIn_ / zoomOut_));
    teximgStripe->setPixmap(QPixmap::fromImage(shown));
}

// Mode 1 fits the whole pattern into the view; other modes draw it at its own size.
void TStripeForm::ViewStripeImage(int mode)
{
    const QImage pattern = patternImage();
    PreviewRatio = 100;
    // The smaller ratio wins so that both sides fit: 536 x 94 gives 50 and 200, so it is drawn at
    // 50 percent.
    if (mode == 1 && !pattern.isNull())
        PreviewRatio = std::min(ViewWidth * 100 / pattern.width(), ViewHeight * 100 / pattern.height());
    sttxtRatio->setText(QStringLiteral("%1 %").arg(PreviewRatio));
    // When fitting, the canvas is as large as the view and what the pattern does not cover stays
    // white.
    QImage preview(mode == 1 || pattern.isNull() ? QSize(ViewWidth, ViewHeight) : pattern.size(),
        QImage::Format_RGB32);
    preview.fill(Qt::white);
    if (!pattern.isNull()) {
        QPainter painter(&preview);
        painter.drawImage(QRect(0, 0, PreviewRatio * pattern.width() / 100, PreviewRatio * pattern.height() / 100),
            pattern);
    }
    setPreview(preview);
}

void TStripeForm::SpreadView()
{
    const QImage pattern = patternImage();
    if (pattern.isNull())
        return;
    // At least as large as the view, or as the pattern where that is larger, so tiling fills the
    // view at 1:1 and larger patterns can still be scrolled.
    QImage preview(std::max(ViewWidth, pattern.width()), std::max(ViewHeight, pattern.height()),
        QImage::Format_RGB32);
    preview.fill(Qt::white);
    QPainter painter(&preview);
    // Tiles start at the top left, and those crossing the right or lower edge are cut off by the
    // canvas.
    for (int y = 0; y < preview.height(); y += pattern.height())
        for (int x = 0; x < preview.width(); x += pattern.width())
            painter.drawImage(x, y, pattern);
    // The painter has to let go of the image before it is handed on and shared.
    painter.end();
    setPreview(preview);
}

void TStripeForm::paletteChanged()
{
    if (!Design.Palette)
        return;
    // Passes the use colour on to the palette window and then redraws the design, so both show the
    // entries now in use.
    Hooks::PaletteWindow().SetUseColor(Design.Palette->GetUseColor());
    RefreshImageAndPalette();
}

// ---- messages -------------------------------------------------------------------------------

// It asks nothing (OK alone): an information, not a "Confirm" box.
void TStripeForm::showIncompleteDialog()
{
    TMessageRequest request;
    request.Kind = mtInformation;
    request.Text = messages_.GetString(7);
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

void TStripeForm::showStripeMessage(int item)
{
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Caption = QStringLiteral("Warning");
    // item is an index into the tool's own strings, not into the shared message table that the
    // incomplete dialog reads.
    request.Text = strings_.GetString(item);
    RunMessageDialog(request);
}

void TStripeForm::showPlainMessage(const QString& text)
{
    TMessageRequest request;
    request.PlainBox = true;
    request.Text = text;
    RunMessageDialog(request);
}
