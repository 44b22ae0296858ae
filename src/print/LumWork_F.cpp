/*
 * Builds the window that shows an order sheet and lets the user fill it in, and turns mouse and
 * tool bar input into changes of that sheet. The window owns the sheet through sheet_, while
 * Report shows it and holds the selection, so Report must let go of a sheet before it is
 * destroyed. Mode steers the mouse: 0 selects and edits, 1 draws a signature and 2 places an arrow
 * in two presses. A press in mode 0 is kept in ClickPoint, from which the double click and the
 * Data Clear menu work. Closing asks FormCloseQuery about unsaved changes.
 */
#include "print/LumWork_F.h"

#include "foundation/DrawnGlyph.h"
#include "imaging/SarvikBitmap.h"
#include "platform/AnsiCodec.h"
#include "print/DocDraw.h"
#include "print/DocFile.h"
#include "print/DocPrinter.h"
#include "print/PrintGlyphs.h"
#include "print/VQDocArrow.h"
#include "print/VQDocChart.h"
#include "print/VQDocImage.h"
#include "print/VQDocInput.h"
#include "print/VQDocMemo.h"
#include "print/VQDocSheafImage.h"
#include "print/VQDocSheafLine.h"
#include "print/VQDocSheet.h"
#include "print/VQDocSignature.h"
#include "print/VQDocText.h"
#include "print/VQDocument.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TLumWork* LumWork = nullptr;

namespace {

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setFixedSize(80, 30);
    button->setEnabled(false);
    return button;
}

QAction* toolAction(QToolBar* bar, const char* name, const QString& hint, bool enabled)
{
    QAction* action = bar->addAction(PrintToolGlyph(QLatin1String(name)), hint);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setEnabled(enabled);
    return action;
}

} // namespace

// Sets the two replaceable functions first, then builds the controls, because OpenStartTemplate at
// the end needs Report, the timer, the status panels and the scroll bars.
TLumWork::TLumWork(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("LumWork"));
    setWindowTitle(QStringLiteral("LumWork"));
    ExecModal = [](QDialog& dialog) { return dialog.exec(); };
    PrintSheet = [](VQDocSheet& sheet, int copies, bool centred, int language, int firstPage, int lastPage) {
        TDocPrinter printer;
        return sheet.Print(printer, copies, centred, language, firstPage, lastPage);
    };
    buildControls();
    // FormCreate: the window over the main window, 70 less high; it leaves
    // the main window's menu bar shown, its own title bar below it.
    if (mainWindow_) {
        const QRect frame = mainWindow_->geometry();
        int top = std::clamp(frame.top(), 0, std::max(0, frame.top() + frame.height()));
        if (const auto* main = qobject_cast<const QMainWindow*>(mainWindow_); main && main->menuBar()) {
            const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
            // With a frame top of 100, a menu bar ending at 21 and a title bar of 30 + 8, top
            // becomes 100 + 21 + 1 + 38 = 160. A frame 800 high then gives a height of 100 + 800 -
            // 70 - 160 = 670; the result is never below 200.
            top = std::max(top, frame.top() + main->menuBar()->geometry().bottom() + 1 + titleBar);
        }
        setGeometry(std::clamp(frame.left(), 0, std::max(0, frame.left() + frame.width())), top, frame.width(),
            std::max(200, frame.top() + frame.height() - 70 - top));
    } else {
        resize(900, 700);
    }
    EditorFont.Name = "MS Sans Serif";
    EditorFont.Size = 13;
    Timer1->stop();
    OpenStartTemplate();
}

// Report is a child widget and is deleted by the base class after the members are gone, so it must
// give up the selection and the sheet here, before sheet_ is freed.
TLumWork::~TLumWork()
{
    // FormDestroy
    Timer1->stop();
    Report->ResetSelectElement();
    Report->SetSheet(nullptr);
    sheet_.reset();
    Modified = false;
    if (LumWork == this)
        LumWork = nullptr;
}

// The tool bar comes first because the layout takes ToolBar1 at once. Report and the two scroll
// bars lie in Panel1 without a layout; FormResize places them.
void TLumWork::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(ToolBar1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Report = new VQDocument(Panel1);
    Report->setObjectName(QStringLiteral("Report"));
    Report->SetDesign(false);
    ScrollBarH = new QScrollBar(Qt::Horizontal, Panel1);
    ScrollBarH->setObjectName(QStringLiteral("ScrollBarH"));
    ScrollBarV = new QScrollBar(Qt::Vertical, Panel1);
    ScrollBarV->setObjectName(QStringLiteral("ScrollBarV"));
    layout->addWidget(Panel1, 1);
    connect(ScrollBarH, &QScrollBar::valueChanged, this, &TLumWork::ScrollBarHChange);
    connect(ScrollBarV, &QScrollBar::valueChanged, this, &TLumWork::ScrollBarVChange);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(101);
    auto* bottom = new QHBoxLayout(Panel3);
    bottom->setContentsMargins(0, 0, 0, 0);
    Memo = new QPlainTextEdit(Panel3);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->installEventFilter(this);
    Memo->hide();
    Memo->setEnabled(false);
    sbOK = speedButton(Panel3, "sbOK", QStringLiteral("OK"));
    sbCancel = speedButton(Panel3, "sbCancel", QStringLiteral("Cancel"));
    bottom->addWidget(Memo, 1);
    bottom->addWidget(sbOK, 0, Qt::AlignTop);
    bottom->addWidget(sbCancel, 0, Qt::AlignTop);
    layout->addWidget(Panel3);
    connect(Memo, &QPlainTextEdit::textChanged, this, &TLumWork::MemoChange);
    connect(sbOK, &QToolButton::clicked, this, &TLumWork::sbOKClick);
    connect(sbCancel, &QToolButton::clicked, this, &TLumWork::sbCancelClick);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const int widths[4] = { 80, 80, 80, 50 };
    for (int i = 0; i < 4; ++i) {
        StatusPanels[size_t(i)] = new QLabel(StatusBar1);
        StatusPanels[size_t(i)]->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(StatusPanels[size_t(i)], i == 3 ? 1 : 0);
    }
    layout->addWidget(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TLumWork::Timer1Timer);

    const auto fileDialog = [this](const char* name) {
        auto* dialog = new QFileDialog(this);
        dialog->setObjectName(QLatin1String(name));
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setDefaultSuffix(QStringLiteral("fst"));
        return dialog;
    };
    OpenDialog1 = fileDialog("OpenDialog1");
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    SaveDialog = fileDialog("SaveDialog");
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    ImageDialog = fileDialog("ImageDialog");
    // Clears the fst suffix set by the helper, which would otherwise be added to a picture name
    // typed without an extension.
    ImageDialog->setDefaultSuffix(QString());
    ImageDialog->setFileMode(QFileDialog::ExistingFile);
    ImageDialog->setNameFilter(QStringLiteral(
        "Lumora Dezudez 256 Colors File (*.vaz);;Lumora Dezudez FullColors File (*.tfc);;Lumora Dezudez 3D File "
        "(*.t3d);;Lumora Weave File (*.wea *.wav);;Lumora Knit File (*.knt);;BMP Image File (*.bmp);;JPEG Image "
        "File (*.jpg)"));

    SignPopup = new QMenu(this);
    SignPopup->setObjectName(QStringLiteral("SignPopup"));
    QAction* clear = SignPopup->addAction(QStringLiteral("Data Clear"));
    clear->setObjectName(QStringLiteral("DataClear1"));
    connect(clear, &QAction::triggered, this, &TLumWork::DataClear1Click);
    // Offered only where there is something to clear.
    connect(SignPopup, &QMenu::aboutToShow, this, [this, clear] { clear->setEnabled(HasDataAt(ClickPoint)); });
    Report->PopupMenu = SignPopup;
    // These connect the view back to the editor: presses and moves feed the mode handling, and an
    // element change that Report announces counts as a modification of the sheet.
    Report->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { ReportMouseDown(b, s, x, y); };
    Report->OnMouseMove = [this](Qt::KeyboardModifiers s, Qt::MouseButtons b, int x, int y) { ReportMouseMove(s, b, x, y); };
    Report->OnDblClick = [this] { ReportDblClick(); };
    Report->OnEditPaint = [this](VQDocument*, QPainter& dc) { drawOverlay(dc); };
    Report->OnElementChanged = [this](VQDocElement*) { markChanged(); };
}

void TLumWork::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(25, 25));
    ToolBar1->addSeparator();
    tbNew = toolAction(ToolBar1, "tbNew", QStringLiteral("New"), true);
    tbOpen = toolAction(ToolBar1, "tbOpen", QStringLiteral("Open"), true);
    tbSave = toolAction(ToolBar1, "tbSave", QStringLiteral("Save"), true);
    rbPrint = toolAction(ToolBar1, "rbPrint", QStringLiteral("Print"), false);
    tbPreview = toolAction(ToolBar1, "tbPreview", QStringLiteral("Preview"), false);
    ToolBar1->addSeparator();
    tbCut = toolAction(ToolBar1, "tbCut", QStringLiteral("Cut (Ctrl+X)"), false);
    tbCopy = toolAction(ToolBar1, "tbCopy", QStringLiteral("Copy (Ctrl+C)"), false);
    tbPaste = toolAction(ToolBar1, "tbPaste", QStringLiteral("Paste (Ctrl+V)"), false);
    ToolBar1->addSeparator();

    ArrowPopup = new QMenu(this);
    ArrowPopup->setObjectName(QStringLiteral("ArrowPopup"));
    // Tag 0 is the only kind that can be chosen here: the Both items and Rect3Point are created
    // disabled.
    QAction* single = ArrowPopup->addAction(QStringLiteral("Single"));
    single->setObjectName(QStringLiteral("Single"));
    // Checked while single arrows are being placed.
    single->setCheckable(true);
    connect(single, &QAction::triggered, this, [this] { ArrowMenuClick(0); });
    QMenu* both = ArrowPopup->addMenu(QStringLiteral("Both"));
    both->setObjectName(QStringLiteral("Both"));
    both->setEnabled(false);
    const char* kinds[] = { "Normal", "Hor_Over", "Hor_Below", "Ver_Left", "Ver_Right" };
    for (int tag = 1; tag <= 5; ++tag) {
        QAction* item = both->addAction(QLatin1String(kinds[tag - 1]));
        item->setObjectName(QLatin1String(kinds[tag - 1]));
        item->setEnabled(false);
    }
    QAction* bent = ArrowPopup->addAction(QStringLiteral("Rect3Point"));
    bent->setObjectName(QStringLiteral("Rect3Point"));
    bent->setEnabled(false);
    tbArrow = new QToolButton(ToolBar1);
    tbArrow->setObjectName(QStringLiteral("tbArrow"));
    tbArrow->setText(QStringLiteral("Add Arrow"));
    tbArrow->setToolTip(QStringLiteral("Add Arrow"));
    tbArrow->setIcon(PrintToolGlyph(tbArrow->objectName()));
    tbArrow->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbArrow->setCheckable(true);
    tbArrow->setMenu(ArrowPopup);
    tbArrow->setPopupMode(QToolButton::MenuButtonPopup);
    // clicked comes from the user, toggled from any change of state. The first switches arrow
    // mode; the second keeps the menu's tick right when code such as EndEditing unchecks the
    // button.
    connect(tbArrow, &QToolButton::clicked, this, &TLumWork::tbArrowMouseDown);
    connect(tbArrow, &QToolButton::toggled, single, [this, single](bool on) { single->setChecked(on && ArrowKind == 0); });
    // A sheet holds at most three arrows.
    connect(ArrowPopup, &QMenu::aboutToShow, single, [this, single] { single->setEnabled(CountArrows() < 3); });
    ToolBar1->addWidget(tbArrow);

    // Add Line has no behaviour in this version: its style menu is left out.
    tbLine = new QToolButton(ToolBar1);
    tbLine->setObjectName(QStringLiteral("tbLine"));
    tbLine->setText(QStringLiteral("Add Line"));
    tbLine->setToolTip(QStringLiteral("Add Line"));
    tbLine->setIcon(PrintToolGlyph(tbLine->objectName()));
    tbLine->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbLine->setEnabled(false);
    ToolBar1->addWidget(tbLine);
    tbImage = toolAction(ToolBar1, "tbImage", QStringLiteral("Add Image"), false);
    tbText = toolAction(ToolBar1, "tbText", QStringLiteral("Add Text"), false);
    tbFont = toolAction(ToolBar1, "tbFont", QStringLiteral("Set Font"), false);
    ToolBar1->addSeparator();
    Shape = new QFrame(ToolBar1);
    Shape->setObjectName(QStringLiteral("Shape"));
    Shape->setToolTip(QStringLiteral("Select Color"));
    Shape->setFixedSize(25, 25);
    Shape->setEnabled(false);
    Shape->setStyleSheet(QStringLiteral("background: black; border-radius: 12px;"));
    ToolBar1->addWidget(Shape);
    connect(tbNew, &QAction::triggered, this, &TLumWork::tbNewClick);
    connect(rbPrint, &QAction::triggered, this, [this] { rbPrintClick(); });
    connect(tbOpen, &QAction::triggered, this, &TLumWork::tbOpenClick);
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    connect(tbFont, &QAction::triggered, this, &TLumWork::tbFontClick);
}

// ---- layout ------------------------------------------------------------------------------

void TLumWork::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TLumWork::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        EndEditing();
}

// Gives Report the panel less the two bars: a panel of 800 by 600 with bars 16 thick leaves 784 by
// 584. The max keeps a very small panel from giving a negative size, and the scroll ranges are
// worked out last because they depend on Report's size.
void TLumWork::FormResize()
{
    const int w = Panel1->width() - ScrollBarV->sizeHint().width();
    const int h = Panel1->height() - ScrollBarH->sizeHint().height();
    Report->setGeometry(0, 0, std::max(0, w), std::max(0, h));
    ScrollBarH->setGeometry(0, Report->height(), Report->width(), ScrollBarH->sizeHint().height());
    ScrollBarV->setGeometry(Report->width(), 0, ScrollBarV->sizeHint().width(), Report->height());
    UpdateScrollBars();
}

// The range is the zoomed sheet size less the view: a right edge of 1000 at zoom 3/2 is 1500, and
// a view 800 wide leaves 700. The maximum is then 708, so the sheet's edge can be scrolled 8 clear
// of the view. The position returns to the top left, also after a resize. Without a sheet both
// bars are disabled.
void TLumWork::UpdateScrollBars()
{
    const ViewStatus v = Report->GetViewStatus();
    const int right = sheet_ ? sheet_->Rect.Right : 0;
    const int bottom = sheet_ ? sheet_->Rect.Bottom : 0;
    const int rangeX = right * v.ZoomNum / v.ZoomDen - Report->width();
    const int rangeY = bottom * v.ZoomNum / v.ZoomDen - Report->height();
    ScrollBarH->setMaximum(rangeX > 0 ? rangeX + 8 : 0);
    ScrollBarH->setEnabled(rangeX > 0);
    ScrollBarV->setMaximum(rangeY > 0 ? rangeY + 8 : 0);
    ScrollBarV->setEnabled(rangeY > 0);
    ScrollBarH->setPageStep(std::max(1, Report->width()));
    ScrollBarV->setPageStep(std::max(1, Report->height()));
    ScrollBarH->setValue(0);
    ScrollBarV->setValue(0);
}

void TLumWork::ScrollBarHChange(int position) { Report->SetPosX(position); }

void TLumWork::ScrollBarVChange(int position) { Report->SetPosY(position); }

int TLumWork::CountArrows() const
{
    if (!sheet_)
        return 0;
    return int(std::count_if(sheet_->Elements.begin(), sheet_->Elements.end(),
        [](const auto& e) { return e->Kind == dkArrow; }));
}

bool TLumWork::ShowSheet()
{
    if (!sheet_ || !sheet_->RenderPage())
        return false;
    Report->Refresh();
    return true;
}

void TLumWork::showMessage(const QString& text)
{
    TMessageRequest request;
    request.PlainBox = true;
    request.Text = text;
    RunMessageDialog(request);
}

// ---- editing state -----------------------------------------------------------------------

void TLumWork::EndEditing()
{
    // Puts the editor back to mode 0 with no selection, no half-placed arrow and the memo hidden
    // and empty. Modified is left alone, so ending an edit does not lose track of a change.
    ClickCount = 0;
    SavedTexts[0].clear();
    Mode = 0;
    Editing = false;
    Report->ResetSelectElement();
    // Clearing can fire textChanged, which is connected to MemoChange; the flag marks that the
    // change comes from the code and not from typing.
    settingMemo_ = true;
    Memo->clear();
    settingMemo_ = false;
    Memo->hide();
    Memo->setEnabled(false);
    sbOK->setEnabled(false);
    sbCancel->setEnabled(false);
    tbArrow->setChecked(false);
    tbFont->setEnabled(false);
    Report->Refresh();
}

// Also raises modifiedBeforeEdit_, so a change made here, such as an arrow or a stroke, is on
// record apart from any text being typed.
void TLumWork::markChanged()
{
    Modified = true;
    modifiedBeforeEdit_ = true;
}

// Decides both whether Set Font is enabled after a press and whether tbFontClick goes on. No
// element gives false.
bool TLumWork::TakesFont(const VQDocElement* element)
{
    if (!element)
        return false;
    const uint8_t k = element->Kind;
    return k == dkNumber || k == dkFormula || k == dkDate || k == dkEdit || k == dkMemo || k == dkArrow
        || k == dkSheafLabel;
}

// Tells the popup menu whether Data Clear has something to act on at p. It looks through an input
// to its value and through a chart to a cell. A signature counts as data while it has a picture,
// even one that was cleared to white, because clearing keeps the bitmap.
bool TLumWork::HasDataAt(TDocPoint p) const
{
    VQDocElement* element = sheet_ ? sheet_->ElementAt(p.x, p.y) : nullptr;
    if (element && element->Kind == dkInput)
        element = static_cast<VQDocInput*>(element)->Value.get();
    else if (element && element->Kind == dkChart) {
        auto* chart = static_cast<VQDocChart*>(element);
        // CurrentCell takes no point, so PtIn has to run first to settle which cell p lies in.
        chart->PtIn(p.x, p.y);
        element = chart->CurrentCell();
    }
    switch (element ? element->Kind : 0) {
    case dkSignature: return static_cast<VQDocSignature*>(element)->Picture != nullptr;
    case dkImage: return static_cast<VQDocImage*>(element)->Picture != nullptr;
    case dkArrow:
    case dkSheafImage:
    case dkSheafLabel:
    case dkSheafLine: return true;
    default: return false;
    }
}

VQDocElement* TLumWork::target() const { return Report->GetSelectElement(true); }

// ---- mouse -------------------------------------------------------------------------------

void TLumWork::ReportMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (!sheet_)
        return;
    const TDocPoint p { x, y };
    if (Mode == 2) {
        // The mode stays at 2 after an arrow is placed, so the limit is checked again here: with
        // three arrows on the sheet, the next press leaves arrow mode and places nothing.
        if (CountArrows() >= 3) {
            tbArrow->setChecked(false);
            Mode = 0;
            return;
        }
        placeArrowPoint(p);
    } else if (Mode == 0) {
        pressInModeZero(button, p);
    }
    // Signing (mode 1) draws as the mouse moves, not at the press.
}

// Works in two presses. The first stores p as the anchor and sets ClickCount to 1, from which
// ReportMouseMove keeps the rubber band up to date; the second adds the arrow from Anchor to p
// with the memo's text as caption and sets ClickCount back to 0, ready for another.
void TLumWork::placeArrowPoint(TDocPoint p)
{
    if (ClickCount == 0) {
        Anchor = PreviousPoint = CurrentPoint = p;
        ClickCount = 1;
        return;
    }
    CurrentPoint = p;
    const QByteArray caption = platform::encodeAnsi(Memo->toPlainText());
    // Sorting the corners lets the user draw in any direction, and 5 is added on each side: from
    // (100, 40) to (60, 90) gives left 55, top 35, right 105, bottom 95.
    TDocRect r { std::min(Anchor.x, p.x), std::min(Anchor.y, p.y), std::max(Anchor.x, p.x), std::max(Anchor.y, p.y) };
    r = { r.Left - 5, r.Top - 5, r.Right + 5, r.Bottom + 5 };
    VQDocArrow* arrow = sheet_->AddArrow(uint8_t(ArrowKind), 4, IndicatorColor, caption, Anchor, p, TDocPoint {}, r);
    arrow->SetFont(&EditorFont);
    markChanged();
    PreviousPoint = p;
    ClickCount = 0;
    Memo->setEnabled(false);
    Memo->hide();
    Report->Refresh();
}

// Stores the point for the double click and the popup menu, closes the previous edit and selects
// what lies at p. Buttons other than the left select too, so a right press also picks the element
// under it.
void TLumWork::pressInModeZero(Qt::MouseButton button, TDocPoint p)
{
    ClickPoint = p;
    EndEditing();
    if (!Report->Select(p, true))
        return;
    VQDocElement* element = Report->GetSelectElement(true);
    VQDocElement* outer = Report->GetSelectElement(false);
    if (!element)
        return;
    tbFont->setEnabled(TakesFont(element));
    switch (element->Kind) {
    case dkSignature:
        if (button != Qt::LeftButton)
            break;
        // A new canvas is made only where the signature has no picture, and its size is checked
        // first, so the user does not sign on one that the sheet file cannot hold. An existing
        // picture is drawn on further.
        if (!static_cast<VQDocSignature*>(element)->Picture && !static_cast<VQDocSignature*>(element)->CanvasFitsFile()) {
            ShowMessageCode(FstPictureSizeRefused, mbOK);
            return;
        }
        if (!static_cast<VQDocSignature*>(element)->Picture && !static_cast<VQDocSignature*>(element)->CreateCanvas()) {
            showMessage(QStringLiteral("Failed to make a bitmap"));
            return;
        }
        Mode = 1;
        PreviousPoint = p;
        break;
    case dkEdit:
        // An input with Editable 0 stays selected but does not start an edit.
        if (outer && outer->Kind == dkInput && static_cast<VQDocInput*>(outer)->Editable == 0)
            return;
        startEditing(element);
        break;
    case dkArrow:
        // The swatch takes the colour of the pressed arrow, and IndicatorColor is also what the
        // next new arrow is made with. A pressed sheaf line sets both in the same way.
        IndicatorColor = static_cast<VQDocArrow*>(element)->ArrowColor;
        Shape->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(DocColor(IndicatorColor).name()));
        startEditing(element);
        break;
    case dkNumber:
    case dkFormula:
    case dkDate:
    case dkMemo:
    case dkSheafLabel:
        startEditing(element);
        break;
    case dkSheafLine:
        IndicatorColor = static_cast<VQDocSheafLine*>(element)->LineColor;
        Shape->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(DocColor(IndicatorColor).name()));
        break;
    default:
        break;
    }
}

void TLumWork::ReportMouseMove(Qt::KeyboardModifiers, Qt::MouseButtons buttons, int x, int y)
{
    StatusPanels[1]->setText(QStringLiteral("(%1, %2)").arg(x).arg(y));
    if (!sheet_)
        return;
    CurrentPoint = { x, y };
    if (Mode == 1) {
        // Signing ends at the first move that arrives without the left button. Each move joins the
        // last point to the new one, so PreviousPoint must be advanced after the stroke.
        if (!(buttons & Qt::LeftButton))
            Mode = 0;
        if (auto* signature = dynamic_cast<VQDocSignature*>(Report->GetSelectElement(true)))
            signature->DrawStroke(PreviousPoint, CurrentPoint);
        Report->Refresh();
        PreviousPoint = CurrentPoint;
        markChanged();
    } else if (Mode == 2 && ClickCount == 1) {
        // The rubber band of the arrow being placed: only the overlay.
        const TDocPoint old = PreviousPoint;
        PreviousPoint = CurrentPoint;
        // The box covers the anchor, the old end and the new end, so the old line is erased as
        // well as the new one drawn: anchor (10, 10), old (50, 40) and new (30, 60) give (10, 10)
        // to (50, 60).
        Report->RefreshOverlay({ std::min({ Anchor.x, old.x, CurrentPoint.x }), std::min({ Anchor.y, old.y, CurrentPoint.y }),
            std::max({ Anchor.x, old.x, CurrentPoint.x }), std::max({ Anchor.y, old.y, CurrentPoint.y }) });
    }
}

// The double click brings no position, so it works on ClickPoint from the press before it, and it
// first closes the edit which that press may have opened. It goes on for the two image kinds only
// and asks for a picture file.
void TLumWork::ReportDblClick()
{
    Editing = false;
    Memo->setEnabled(false);
    Memo->hide();
    sbOK->setEnabled(false);
    sbCancel->setEnabled(false);
    if (!sheet_ || !Report->Select(ClickPoint, true))
        return;
    VQDocElement* element = Report->GetSelectElement(true);
    if (!element || (element->Kind != dkImage && element->Kind != dkSheafImage))
        return;
    const QString path = runFileDialog(*ImageDialog, QString(), QString());
    if (path.isEmpty())
        return;
    std::unique_ptr<TSarvikBitmap>& picture = element->Kind == dkImage ? static_cast<VQDocImage*>(element)->Picture
                                                                        : static_cast<VQDocSheafImage*>(element)->Picture;
    // Read apart from the field: a picture that cannot be read leaves the
    // one the field holds.
    auto loaded = std::make_unique<TSarvikBitmap>();
    if (!LoadPicture(path, loaded.get())) {
        showMessage(QStringLiteral("Cannot make a image"));
        Report->Refresh();
        return;
    }
    picture = std::move(loaded);
    const QByteArray name = platform::encodeAnsi(path);
    if (element->Kind == dkImage)
        static_cast<VQDocImage*>(element)->FileName = name;
    else
        static_cast<VQDocSheafImage*>(element)->FileName = name;
    markChanged();
    Report->Refresh();
}

// ---- arrows, font, data clear -------------------------------------------------------------

void TLumWork::ArrowMenuClick(int tag)
{
    // Refuses a fourth arrow. The button and the menu item may already show as checked from the
    // click, so both are reset.
    if (CountArrows() >= 3) {
        tbArrow->setChecked(false);
        if (QAction* single = ArrowPopup->findChild<QAction*>(QStringLiteral("Single")))
            single->setChecked(false);
        return;
    }
    // EndEditing must come first: it sets Mode to 0, unchecks the button and hides the memo, which
    // would undo the lines below.
    EndEditing();
    // Set before the button is checked, because the toggled handler reads ArrowKind to tick the
    // Single item.
    ArrowKind = tag;
    tbArrow->setChecked(true);
    Mode = 2;
    Memo->setFont(EditorFont.ToQFont());
    Memo->setEnabled(true);
    Memo->show();
    settingMemo_ = true;
    Memo->clear();
    settingMemo_ = false;
    Memo->setFocus();
}

void TLumWork::tbArrowMouseDown()
{
    // A press on the button itself leaves arrow mode; from mode 0 it
    // starts a single arrow as the menu's first item does.
    if (Mode != 2) {
        ArrowMenuClick(0);
        return;
    }
    Mode = 0;
    // Drops an anchor that still waits for its second press.
    ClickCount = 0;
    tbArrow->setChecked(false);
    if (sheet_)
        Report->Refresh();
}

namespace {

// The field's font as the font dialog shows it: its size in points and the
// face's own name of the style. Without that name the dialog takes the first
// style it lists for the face ("Oblique" for some), and a field whose size
// alone was changed came back italic.
QFont dialogFont(const TDocFont& font)
{
    QFont shown = font.ToQFont();
    // A negative size is taken by its absolute value, and the result is kept within 1 to 1000: -13
    // gives 13 and 0 gives 1. Widening to 64 bits first keeps abs defined for the lowest int.
    shown.setPointSize(int(std::clamp<int64_t>(std::abs(int64_t(font.Size)), 1, 1000)));
    const QString family = shown.family();
    const int weight = shown.bold() ? QFont::Bold : QFont::Normal;
    // Of the styles with the field's weight and slant, the plainest (the
    // shortest name: "Book" rather than "Condensed").
    QString plainest;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont face = QFontDatabase::font(family, style, shown.pointSize());
        if (face.weight() == weight && face.italic() == shown.italic()
            && (plainest.isEmpty() || style.size() < plainest.size()))
            plainest = style;
    }
    if (!plainest.isEmpty())
        shown.setStyleName(plainest);
    return shown;
}

} // namespace

// Changes the font and colour of the selected text element in one dialog. The new font starts as a
// copy of current, so fields the dialog does not set are kept, and comparing the two at the end
// decides whether the sheet counts as modified.
void TLumWork::tbFontClick()
{
    auto* element = dynamic_cast<VQDocText*>(target());
    if (!element || !TakesFont(element))
        return;
    const uint8_t k = element->Kind;
    QFontDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    const TDocFont current = element->GetFont() ? *element->GetFont() : TDocFont {};
    dialog.setCurrentFont(dialogFont(current));
    // The text's colour is chosen in the same step: a button beside OK
    // opens the colour dialog, and OK takes font and colour together.
    QColor colour = DocColor(current.Color);
    // The button box can be looked up because the native dialog is turned off above; if none is
    // found, the font can still be changed and the colour stays as it was.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        QPushButton* pick = buttons->addButton(QStringLiteral("Color..."), QDialogButtonBox::ActionRole);
        pick->setObjectName(QStringLiteral("FontColorButton"));
        const auto showColour = [pick, &colour] {
            pick->setIcon(
                DrawnGlyph([c = colour](QPainter& p) { GlyphSwatch(p, QRectF(1.5, 1.5, 13, 13), c); }));
        };
        showColour();
        // colour and dialog are captured by reference, which holds because both live until the
        // modal run below has ended.
        connect(pick, &QPushButton::clicked, &dialog, [this, &dialog, &colour, showColour] {
            QColorDialog picker(&dialog);
            picker.setObjectName(QStringLiteral("ColorDialog1"));
            picker.setOption(QColorDialog::DontUseNativeDialog);
            picker.setCurrentColor(colour);
            if (ExecModal(picker) != QDialog::Accepted || !picker.selectedColor().isValid())
                return;
            colour = picker.selectedColor();
            showColour();
        });
    }
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    TDocFont font = current;
    font.Color = DocColorRef(colour);
    font.Name = platform::encodeAnsi(chosen.family());
    // pointSize is -1 for a font sized in pixels; its size is then converted at 96 pixels to 72
    // points, so 16 pixels give 12, and the result is at least 1.
    font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : std::max(1, chosen.pixelSize() * 72 / 96);
    // One bit per style: bold and underlined together give 1 + 4 = 5.
    font.Style = uint8_t((chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) | (chosen.underline() ? 4 : 0)
        | (chosen.strikeOut() ? 8 : 0));
    if (k == dkMemo)
        static_cast<VQDocMemo*>(element)->SetMemoFont(font);
    else
        element->SetFont(&font);
    Memo->setFont(font.ToQFont());
    if (!(font == current))
        markChanged();
    Report->Refresh();
}

// Works on ClickPoint, the last press in mode 0. What clearing means depends on the kind: a
// signature is painted white and keeps its bitmap, an image loses its picture but stays in the
// sheet, and arrows and sheaf elements are removed altogether. A signature or image without a
// picture leaves the sheet unmodified.
void TLumWork::DataClear1Click()
{
    if (sheet_ && Report->Select(ClickPoint, false)) {
        VQDocElement* element = Report->GetSelectElement(true);
        switch (element ? element->Kind : 0) {
        case dkSignature:
            if (auto& picture = static_cast<VQDocSignature*>(element)->Picture) {
                picture->FillRect(0xFFFFFF, 0, 0, picture->Width, picture->Height);
                markChanged();
            }
            break;
        case dkArrow:
        case dkSheafImage:
        case dkSheafLabel:
        case dkSheafLine:
            Report->RemoveSelect();
            markChanged();
            break;
        case dkImage:
            if (static_cast<VQDocImage*>(element)->Picture) {
                static_cast<VQDocImage*>(element)->Picture.reset();
                markChanged();
            }
            break;
        default:
            break;
        }
    }
    // Runs whether or not something was cleared, so no memo stays open for an element that was
    // removed.
    EndEditing();
    Report->Refresh();
}

// ---- closing -----------------------------------------------------------------------------

void TLumWork::closeEvent(QCloseEvent* event)
{
    // Closing is given up when the save question is cancelled or a wanted save did not happen.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}
