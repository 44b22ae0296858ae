/*
 * Runs a tool window that keeps a list of weaves picked from a library table, previews one of
 * them, and prepares palette entries for the weave effect. InitForm must follow construction: it
 * loads the table, sorts the palette by use, sets the entry above the used colours and restores
 * the list from the ini file. Picks arrive through OnPick in AddPickedWeave, and showPosition
 * brings scroll bar, preview and buttons in line. SetEffectMode and the dragged indicator share
 * the light fields, from which the effect colours are made. CloseTool saves the list and frees the
 * table.
 */
#include "weave/Jacquard.h"

#include "colour/Palette.h"
#include "colour_controls/PaletteReorder.h"
#include "foundation/Configuration.h"
#include "foundation/DrawnGlyph.h"
#include "foundation/ErrorLog.h"
#include "imaging/UnionBitmap.h"
#include "platform/IniFile.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "weave/TextureForm.h"
#include "weave/WeavePicture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

namespace {

// Item numbers in the "Jacquard" string table loaded by the constructor; the values must match
// that table.
enum JacquardText {
    jtCaption = 0,
    jtOptionPlain = 1,
    jtTextureHint = 2,
    jtOptionEffect = 3,
    jtOptionLight = 4,
    jtRotateHint = 5,
    jtAll = 6,
    jtPaletteFull = 7
};
constexpr int CommonDelete = 22, CommonPrint = 27, CommonFile = 36;
// The ramp's size in pixels. MoveIndicator also uses the width as the full lightness scale, so 120
// pixels stand for 1.0.
constexpr int RampWidth = 120, RampHeight = 20;
const QString Source = QStringLiteral("Dezudez/Jacquard");

QString jacquardIni()
{
    return UserDezudezFile(QStringLiteral("Jacquard.ini"));
}

// Sorting by use moves only painted colours: an entry the designer placed in
// the palette's used range but has not painted yet is put back after them,
// with its name and book code. Entries whose colour the sort merged into an
// equal one are not put back.
void keepUnpaintedColours(TPalette& palette, const TPalette& before, const TColorMap& oldToNew,
    const TColorMap& merged)
{
    constexpr int FirstSorted = 2, LastSorted = 251;
    // Entries put back go directly behind the sorted ones. If the sort leaves 10 as the last used
    // entry and old entries 7 and 12 were unpainted, they become 11 and 12.
    int next = palette.GetUseColor() + 1;
    const int last = std::min<int>(before.GetUseColor(), LastSorted);
    // A negative new index means the sort dropped the entry; the merged mark tells a colour joined
    // to its equal from one nobody painted. The bound on next keeps the result inside the 256
    // palette entries.
    for (int i = FirstSorted; i <= last && next <= 255; ++i)
        if (oldToNew[size_t(i)] < 0 && merged[size_t(i)] == 0)
            palette.SetColorData(next++, before.GetColorData(i));
    // next is one past the last entry written; with nothing put back this stores the sorted count
    // unchanged.
    palette.SetUseColor(uint16_t(next - 1));
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QRect& at)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    b->setGeometry(at);
    return b;
}

// The button pictures: the weave table (a grid), the file (a folder), the
// printer and the mirror (two facing arrows).
QIcon tableGlyph()
{
    return DrawnGlyph([](QPainter& p) {
        p.setPen(GlyphPen(1.2, Qt::black));
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        // The two positions cut the 11-unit square into thirds: 2.5 + 3.67 = 6.17. The filled
        // cells below run along its diagonal.
        for (double at : { 6.17, 9.83 }) {
            p.drawLine(QPointF(at, 2.5), QPointF(at, 13.5));
            p.drawLine(QPointF(2.5, at), QPointF(13.5, at));
        }
        p.fillRect(QRectF(2.5, 2.5, 3.67, 3.67), Qt::black);
        p.fillRect(QRectF(6.17, 6.17, 3.67, 3.67), Qt::black);
        p.fillRect(QRectF(9.83, 9.83, 3.67, 3.67), Qt::black);
    });
}

QIcon printerGlyph()
{
    return DrawnGlyph([](QPainter& p) {
        p.setPen(GlyphPen(1.2, Qt::black));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
    });
}

QIcon mirrorGlyph(bool turned)
{
    return DrawnGlyph([turned](QPainter& p) {
        // Blue while the button is down, black otherwise, so the state shows in the picture as
        // well.
        p.setPen(GlyphPen(1.4, turned ? QColor(0, 0, 200) : Qt::black));
        p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
        p.drawPolyline(QPolygonF({ QPointF(5, 5), QPointF(2, 8), QPointF(5, 11) }));
        p.drawPolyline(QPolygonF({ QPointF(11, 5), QPointF(14, 8), QPointF(11, 11) }));
    });
}

// Foundation items are known by their size, such as "8 x 8". The text is stored in the list and
// the ini file and compared in FindWeave, so a changed format would no longer match saved entries.
QString foundationName(int size)
{
    return QString::asprintf("%d x %d", size, size);
}

} // namespace

TJacquardForm::TJacquardForm(QWidget* owner)
    : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("JacquardForm"));
    strings_.LoadStrings(BinFolder, LanguageName, QStringLiteral("Jacquard"));
    setWindowTitle(text(jtCaption));
    setFixedSize(204, 169);
    buildControls();
    ExecModal = [](QDialog& dialog) { return dialog.exec(); };
}

TJacquardForm::~TJacquardForm()
{
    // The table's parent is this window's parent, so Qt does not delete it along with this window.
    // After CloseTool the pointer is null and this does nothing.
    delete TextureForm;
}

QString TJacquardForm::text(int item) const
{
    return strings_.GetString(item);
}

void TJacquardForm::buildControls()
{
    rzcbOption = new QComboBox(this);
    rzcbOption->setObjectName(QStringLiteral("rzcbOption"));
    rzcbOption->setGeometry(2, 2, 114, 22);
    rzcbOption->addItems({ text(jtOptionPlain), text(jtOptionEffect), text(jtOptionLight) });
    rzcbOption->setToolTip(QStringLiteral("Font Style"));

    sbTexture = toolButton(this, "sbTexture", text(jtTextureHint), QRect(120, 2, 26, 22));
    sbFile = toolButton(this, "sbFile", CommonStrings.GetString(CommonFile), QRect(148, 2, 26, 22));
    sbPrint = toolButton(this, "sbPrint", CommonStrings.GetString(CommonPrint), QRect(176, 2, 26, 22));
    NameText = new QLabel(this);
    NameText->setObjectName(QStringLiteral("NameText"));
    NameText->setGeometry(2, 26, 199, 19);
    NameText->setAlignment(Qt::AlignCenter);
    NameText->setFrameShape(QFrame::Panel);
    NameText->setFrameShadow(QFrame::Sunken);
    // A label takes no focus by default; ClearWeaveList moves the focus here.
    NameText->setFocusPolicy(Qt::StrongFocus);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(2, 47, 122, 98);
    ImgScrollBar = new QScrollBar(Qt::Vertical, this);
    ImgScrollBar->setObjectName(QStringLiteral("ImgScrollBar"));
    ImgScrollBar->setGeometry(126, 47, 16, 118);
    sbAllDelete = new QPushButton(text(jtAll), this);
    sbAllDelete->setObjectName(QStringLiteral("sbAllDelete"));
    sbAllDelete->setToolTip(text(jtAll));
    sbAllDelete->setGeometry(146, 47, 56, 22);
    sbDelete = new QPushButton(CommonStrings.GetString(CommonDelete), this);
    sbDelete->setObjectName(QStringLiteral("sbDelete"));
    sbDelete->setToolTip(sbDelete->text());
    sbDelete->setGeometry(146, 71, 56, 22);
    sbRotate = toolButton(this, "sbRotate", text(jtRotateHint), QRect(146, 95, 56, 22));
    // With an icon set, a QToolButton shows the icon alone by default, and its text remains as the
    // tooltip.
    sbTexture->setIcon(tableGlyph());
    sbFile->setIcon(DrawnGlyph(GlyphFolder));
    sbPrint->setIcon(printerGlyph());
    sbRotate->setIcon(mirrorGlyph(false));
    sbRotate->setCheckable(true);
    shEffect = new QFrame(this);
    shEffect->setObjectName(QStringLiteral("shEffect"));
    shEffect->setGeometry(156, 140, 36, 25);
    shEffect->setAutoFillBackground(true);
    shEffect->setStyleSheet(QStringLiteral("background: black"));
    GImage = new QLabel(this);
    GImage->setObjectName(QStringLiteral("GImage"));
    GImage->setGeometry(2, 147, 122, 20);
    GImage->setCursor(Qt::UpArrowCursor);
    // QLabel has no signals for presses and drags, so the ramp's mouse events are caught in
    // eventFilter.
    GImage->installEventFilter(this);

    // activated is sent for the user's choices and not for changes made by code, which is why
    // InitForm calls SetEffectMode itself.
    connect(rzcbOption, &QComboBox::activated, this, [this](int index) { SetEffectMode(index); });
    connect(sbTexture, &QToolButton::clicked, this, [this] { sbTextureClick(); });
    connect(sbFile, &QToolButton::clicked, this, [this] { sbFileClick(); });
    connect(sbPrint, &QToolButton::clicked, this, [this] { sbPrintClick(); });
    connect(sbAllDelete, &QPushButton::clicked, this, [this] { sbAllDeleteClick(); });
    connect(sbDelete, &QPushButton::clicked, this, [this] { sbDeleteClick(); });
    connect(sbRotate, &QToolButton::clicked, this, [this] { sbRotateClick(); });
    connect(ImgScrollBar, &QScrollBar::valueChanged, this,
        [this](int position) { ImgScrollBarScroll(position); });
}

// ---- start and close ----------------------------------------------------------

void TJacquardForm::InitForm()
{
    TPalette* palette = MainImageForm ? MainImageForm->Palette.get() : nullptr;
    TextureForm = new TTextureForm(parentWidget());
    if (!palette || !TextureForm->LoadLibrary()) {
        WriteErrorLog(ErrNoMemory, Source, QStringLiteral("TJacquardForm::InitForm"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        startFailed_ = true;
        if (OnCloseRequest)
            OnCloseRequest();
        return;
    }
    TextureForm->show();
    TextureForm->OnPick = [this](TTextureForm& table) { AddPickedWeave(table); };
    ClearWeaveList();
    // The copy is taken before the sort, because keepUnpaintedColours needs the entries as they
    // stood at their old places.
    TPalette before;
    before.Assign(*palette);
    TColorMap oldToNew {}, merged {};
    if (!RunArrangePaletteByUsage(true, &oldToNew, &merged)) {
        startFailed_ = true;
        if (OnCloseRequest)
            OnCloseRequest();
        return;
    }
    keepUnpaintedColours(*palette, before, oldToNew, merged);
    const int n = palette->GetUseColor();
    // The entry after the last used colour is set aside for the effect: with 40 as the last used
    // entry, it is 41.
    EffectIndex = n + 1;
    UsedColorCount = n;
    // A last used entry of 255 leaves no free one in a 256-entry palette, so the tool cannot
    // start.
    if (n >= 255) {
        TMessageRequest warning;
        warning.Kind = mtWarning;
        warning.Caption = QStringLiteral("Warning");
        warning.Text = text(jtPaletteFull);
        warning.Buttons = mbOK;
        RunMessageDialog(warning);
        startFailed_ = true;
        if (OnCloseRequest)
            OnCloseRequest();
        return;
    }
    // Starts the effect entry as black without raising the palette's used count.
    palette->SetRGB(n + 1, 0, 0, 0);
    MainImageForm->ApplyPaletteToLayers();
    RefreshImageAndPalette();
    IndicatorOn = false;
    DrawGreyRamp();
    // The preview holds colour indexes, 0 for white and 1 for black. It must exist before
    // ReadJacIni, since ShowEntry draws nothing while it is null.
    PreviewBitmap = QImage(Image->width(), Image->height(), QImage::Format_Indexed8);
    PreviewBitmap.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    ReadJacIni();
    RefreshImageViews();
    SetEffectMode(rzcbOption->currentIndex());
}

bool TJacquardForm::CloseTool()
{
    if (TextureForm)
        TextureForm->hide();
    // After a failed start the saved list was never read, and writing now would replace it with
    // whatever is in memory. The save must also come before the list is cleared.
    if (!startFailed_)
        WriteJacIni();
    WeaveList.clear();
    PreviewBitmap = QImage();
    if (TextureForm) {
        TextureForm->ClosingForGood = true;
        TextureForm->close();
        delete TextureForm;
        // The destructor deletes this pointer too, and Library tests it, so it must not keep the
        // old address.
        TextureForm = nullptr;
    }
    if (MainImageForm && MainImageForm->iMainImage) {
        MainImageForm->iMainImage->SetSubVisible(false);
        MainImageForm->iMainImage->SetSubEnabled(false);
    }
    return true;
}

void TJacquardForm::closeEvent(QCloseEvent* event)
{
    // The window does not close itself: the event is refused and the owner is asked instead. With
    // no callback set it simply stays open.
    event->ignore();
    if (OnCloseRequest)
        OnCloseRequest();
}

void TJacquardForm::ChoiceColorChanged(int index)
{
    EffectIndex = index;
    const TPalette* palette = MainImageForm ? MainImageForm->Palette.get() : nullptr;
    // The colour is 0x00BBGGRR with red in the lowest byte: 0x000080FF becomes rgb(255, 128, 0).
    // Without a palette the field turns black.
    const uint32_t ref = palette ? palette->GetColorRef(index) : 0;
    shEffect->setStyleSheet(QStringLiteral("background: rgb(%1, %2, %3)")
                                .arg(ref & 0xFF)
                                .arg(ref >> 8 & 0xFF)
                                .arg(ref >> 16 & 0xFF));
}

// ---- the weave list -------------------------------------------------------------

const TTexture* TJacquardForm::Library() const
{
    // Null before InitForm and after CloseTool; callers must test it.
    return TextureForm ? TextureForm->TextureLibrary.get() : nullptr;
}

bool TJacquardForm::SaveEnabled() const
{
    // A list whose entries are all marked unused counts as nothing to save.
    return std::any_of(
        WeaveList.begin(), WeaveList.end(), [](const tagTexureData& e) { return e.Used != 0; });
}

// Looks an entry up by its names, not by its stored indexes, so it is still found when the
// library's order has changed. When nothing is found, the result is null and the output values
// stay as they were.
const TVazBitData* TJacquardForm::FindWeave(
    const tagTexureData& entry, int* itemIndex, int* weaveIndex, const TTextureItem** found) const
{
    const TTexture* library = Library();
    if (!library || !TTexture::ValidList(entry.Group, entry.Kind))
        return nullptr;
    const TTextureItemList& list = library->Items(entry.Group, entry.Kind);
    for (size_t i = 0; i < list.size(); ++i) {
        const TTextureItem& item = *list[i];
        const QString name
            = entry.Group == TTexture::grFoundation ? foundationName(item.GetSize()) : item.Name;
        if (name != entry.ItemName)
            continue;
        if (item.Weaves.empty())
            return nullptr;
        // An item that is found but lacks the named weave gives its first one. The search runs
        // from the end, so of two weaves with the same name the later wins.
        int weave = 0;
        for (int w = int(item.Weaves.size()) - 1; w >= 0; --w)
            if (item.Weaves[size_t(w)]->Name == entry.WeaveName) {
                weave = w;
                break;
            }
        if (itemIndex)
            *itemIndex = int(i);
        if (weaveIndex)
            *weaveIndex = weave;
        if (found)
            *found = &item;
        return item.Weaves[size_t(weave)].get();
    }
    return nullptr;
}

void TJacquardForm::AddPickedWeave(TTextureForm& table)
{
    const TTextureItem* item = table.CurrentTextureItem();
    const int index = table.CurrentCellIndex();
    // The cell may lie outside the current item's weaves, or no item may be current; such a pick
    // is ignored.
    if (!item || index < 0 || index >= int(item->Weaves.size()))
        return;
    tagTexureData entry;
    entry.Group = table.CurrentGroup;
    entry.Kind = table.CurrentKind;
    entry.ItemName
        = table.CurrentGroup == TTexture::grFoundation ? foundationName(item->GetSize()) : item->Name;
    entry.WeaveIndex = uint8_t(index);
    entry.ItemIndex = uint8_t(table.CurrentItem);
    entry.WeaveName = item->Weaves[size_t(index)]->Name;
    entry.CellSize = uint8_t(table.Zoom());
    entry.Used = 1;
    // A weave is listed once, recognised by group, kind, item and weave name. Picking it again at
    // another cell size changes the listed entry: 4 becomes 8 and its place stays. At the same
    // size it just beeps.
    for (tagTexureData& listed : WeaveList) {
        if (listed.Group != entry.Group || listed.Kind != entry.Kind || listed.ItemName != entry.ItemName
            || listed.WeaveName != entry.WeaveName)
            continue;
        if (listed.CellSize == entry.CellSize) {
            ++BeepCount;
            QApplication::beep();
        } else {
            listed.CellSize = entry.CellSize;
        }
        return;
    }
    // A full list refuses new weaves, while the loop above can still change the size of a listed
    // one.
    if (int(WeaveList.size()) >= MaxEntries) {
        ++BeepCount;
        QApplication::beep();
        return;
    }
    WeaveList.push_back(entry);
    showPosition(int(WeaveList.size()) - 1);
    LockOptionBox(false);
}

void TJacquardForm::showPosition(int position)
{
    // Setting the range or value would otherwise call ImgScrollBarScroll and draw an entry halfway
    // through. With the signals blocked, ShowEntry has to be called by hand.
    const QSignalBlocker block(ImgScrollBar);
    ImgScrollBar->setEnabled(true);
    // The last position is the last index: three entries give 0 to 2.
    ImgScrollBar->setMaximum(int(WeaveList.size()) - 1);
    ImgScrollBar->setValue(position);
    ShowEntry(position);
    updateListButtons();
}

void TJacquardForm::ShowEntry(int position)
{
    if (position < 0 || position >= int(WeaveList.size()) || PreviewBitmap.isNull())
        return;
    const tagTexureData& entry = WeaveList[size_t(position)];
    const TTextureItem* item = nullptr;
    int weaveIndex = 0;
    // Null when the library has no such weave; the title then uses the entry's saved name and the
    // preview shows the grid on white.
    const TVazBitData* weave = FindWeave(entry, nullptr, &weaveIndex, &item);
    static const char* const prefixes[] = { "F", "D", "S" };
    if (entry.Group == TTexture::grFoundation)
        NameText->setText(QString::asprintf(
            "F: <<%d>>   %d  x  %d", weaveIndex + 1, item ? item->GetSize() : 0, item ? item->GetSize() : 0));
    else
        NameText->setText(QStringLiteral("%1: <<%2>>   %3")
                              .arg(QLatin1String(prefixes[std::min<int>(entry.Group, 2)]))
                              .arg(weaveIndex + 1)
                              .arg(item ? item->Name : entry.ItemName));
    // Index 0 is white, so cells that PaintWeave leaves alone stay white.
    PreviewBitmap.fill(0);
    if (weave)
        PaintWeave(PreviewBitmap.bits(), int(PreviewBitmap.bytesPerLine()), PreviewBitmap.width(),
            PreviewBitmap.height(), *weave, PreviewCell, entry.Mirror);
    // QPainter cannot draw on an 8-bit indexed image, so the blue grid goes on an RGB copy and the
    // indexed preview stays free of it.
    QImage shown = PreviewBitmap.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&shown);
    painter.setPen(Qt::blue);
    const int w = shown.width(), h = shown.height();
    // Mirror picks the corner from which the grid is counted: 0 bottom left, 1 bottom right, 2 top
    // right, 3 top left. A cell cut off by the edge thus falls on the opposite side.
    const bool fromRight = entry.Mirror == 1 || entry.Mirror == 2;
    const bool fromTop = entry.Mirror == 2 || entry.Mirror == 3;
    for (int i = 0; i < w; i += PreviewCell) {
        // In a preview 122 pixels wide, counting from the right puts the first line at column 121.
        const int x = fromRight ? w - 1 - i : i;
        painter.drawLine(x, 0, x, h - 1);
    }
    for (int i = 0; i < h; i += PreviewCell) {
        const int y = fromTop ? i : h - 1 - i;
        painter.drawLine(0, y, w - 1, y);
    }
    painter.end();
    Image->setPixmap(QPixmap::fromImage(shown));
}

void TJacquardForm::ClearPreview()
{
    NameText->clear();
    // A separate white picture, because this also runs from InitForm before PreviewBitmap exists.
    QImage white(Image->size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    Image->setPixmap(QPixmap::fromImage(white));
    LockOptionBox(true);
    DrawGreyRamp();
}

// Brings the window to its empty state. The scroll bar's signals are blocked so that setting its
// range does not call for an entry that is gone.
void TJacquardForm::ClearWeaveList()
{
    WeaveList.clear();
    const QSignalBlocker block(ImgScrollBar);
    ImgScrollBar->setMaximum(0);
    ImgScrollBar->setEnabled(false);
    ClearPreview();
    updateListButtons();
    NameText->setFocus();
}

void TJacquardForm::sbDeleteClick()
{
    if (WeaveList.empty())
        return;
    // Keeps the index inside the list before it is used for erasing.
    const int p = std::clamp(ImgScrollBar->value(), 0, int(WeaveList.size()) - 1);
    WeaveList.erase(WeaveList.begin() + p);
    if (WeaveList.empty()) {
        ClearWeaveList();
        return;
    }
    // The position stays and so shows the entry that followed; after deleting the last of three,
    // at 2, it moves back to 1.
    showPosition(std::min(p, int(WeaveList.size()) - 1));
}

void TJacquardForm::sbRotateClick()
{
    if (!WeaveList.empty()) {
        const int p = std::clamp(ImgScrollBar->value(), 0, int(WeaveList.size()) - 1);
        // Four clicks go through the corners 0, 1, 2, 3 and return to 0.
        WeaveList[size_t(p)].Mirror = uint8_t((WeaveList[size_t(p)].Mirror + 1) % 4);
        ShowEntry(p);
    }
    // The button's face changes on each click, even with an empty list, and is back after two
    // clicks, so it does not tell the corner. setChecked brings the checkable button, which
    // toggles itself when clicked, in line with the flag.
    rotateFace_ = !rotateFace_;
    sbRotate->setChecked(rotateFace_);
    sbRotate->setIcon(mirrorGlyph(rotateFace_));
}

void TJacquardForm::ImgScrollBarScroll(int position)
{
    ShowEntry(position);
}

void TJacquardForm::sbTextureClick()
{
    if (TextureForm)
        TextureForm->setVisible(!TextureForm->isVisible());
    DrawGreyRamp();
}

void TJacquardForm::LockOptionBox(bool locked)
{
    rzcbOption->setEnabled(!locked);
}

void TJacquardForm::updateListButtons()
{
    sbDelete->setEnabled(!WeaveList.empty());
    sbAllDelete->setEnabled(!WeaveList.empty());
}

// ---- "Jacquard.ini" ----------------------------------------------------------------

void TJacquardForm::ReadJacIni()
{
    const platform::TIniFile ini(jacquardIni());
    // The count from the file is limited to what the list may hold, and a negative one reads as
    // none.
    const int n
        = std::clamp(ini.ReadInteger(QStringLiteral("Count"), QStringLiteral("cnt"), 0), 0, MaxEntries);
    LockOptionBox(n < 1);
    WeaveList.clear();
    for (int i = 0; i < n; ++i) {
        const QString section = QString::number(i);
        // Clamps before the value is narrowed to a byte: 300 becomes 255 and not 44. A missing key
        // reads as 0, then is raised to the lower bound.
        auto number = [&](const char* key, int low, int high) {
            return std::clamp(ini.ReadInteger(section, QString::fromLatin1(key), 0), low, high);
        };
        tagTexureData entry;
        entry.Group = uint8_t(number("Itm", 0, 255));
        entry.Kind = uint8_t(number("pts", 0, 255));
        // An entry of an unknown group or kind is dropped, so the list can end up shorter than the
        // stored count.
        if (!TTexture::ValidList(entry.Group, entry.Kind))
            continue;
        entry.ItemName = ini.ReadString(section, QStringLiteral("Name"), QString());
        entry.WeaveName = ini.ReadString(section, QStringLiteral("disName"), QString());
        entry.CellSize = uint8_t(number("zoom", 1, 255));
        entry.Mirror = uint8_t(number("Rot", 0, 255) % 4);
        entry.Used = ini.ReadInteger(section, QStringLiteral("Use"), 0) != 0 ? 1 : 0;
        int item = 0, weave = 0;
        // The indexes are worked out afresh from the names; the stored "num" and "Ind" are not
        // read. An entry the library lacks stays in the list all the same.
        if (FindWeave(entry, &item, &weave)) {
            entry.ItemIndex = uint8_t(std::min(item, 255));
            entry.WeaveIndex = uint8_t(std::min(weave, 255));
        }
        WeaveList.push_back(entry);
    }
    updateListButtons();
    if (WeaveList.empty()) {
        ImgScrollBar->setEnabled(false);
        return;
    }
    // Shows the last entry and sets the scroll bar to the number of entries really read.
    showPosition(int(WeaveList.size()) - 1);
}

void TJacquardForm::WriteJacIni()
{
    platform::TIniFile ini(jacquardIni());
    const int count = int(WeaveList.size());
    // The old count must be read before the new one replaces it, because it tells which sections
    // are left over: going from five entries to three erases "3" and "4".
    const int old = ini.ReadInteger(QStringLiteral("Count"), QStringLiteral("cnt"), 0);
    for (int i = count; i < old; ++i)
        ini.EraseSection(QString::number(i));
    ini.WriteInteger(QStringLiteral("Count"), QStringLiteral("cnt"), count);
    for (int i = 0; i < count; ++i) {
        const tagTexureData& entry = WeaveList[size_t(i)];
        const QString section = QString::number(i);
        ini.WriteInteger(section, QStringLiteral("Itm"), entry.Group);
        ini.WriteInteger(section, QStringLiteral("pts"), entry.Kind);
        ini.WriteString(section, QStringLiteral("Name"), entry.ItemName);
        ini.WriteString(section, QStringLiteral("disName"), entry.WeaveName);
        ini.WriteInteger(section, QStringLiteral("zoom"), entry.CellSize);
        ini.WriteInteger(section, QStringLiteral("num"), entry.WeaveIndex);
        ini.WriteInteger(section, QStringLiteral("Ind"), entry.ItemIndex);
        ini.WriteInteger(section, QStringLiteral("Rot"), entry.Mirror);
        // Each entry comes back as it was listed: a listed entry that came
        // back unused would be left out of the files and prints.
        ini.WriteInteger(section, QStringLiteral("Use"), entry.Used != 0 ? 1 : 0);
    }
    ini.UpdateFile();
}

// ---- effect option and grey ramp ---------------------------------------------------

void TJacquardForm::SetEffectMode(int mode)
{
    // Both other modes do without the indicator; -1, a combo box with no choice, is stored as 0.
    if (mode != 2) {
        IndicatorOn = false;
        DrawGreyRamp();
        EffectMode = uint8_t(std::max(mode, 0));
        return;
    }
    IndicatorOn = true;
    EffectMode = 2;
    // Both limits start in the middle, so the range always takes in 0.5, and without a palette it
    // is 0.
    LightMin = LightMax = 0.5;
    const TPalette* palette = MainImageForm ? MainImageForm->Palette.get() : nullptr;
    // Measures the used colours from entry 2 on.
    for (int i = 2; palette && i <= palette->GetUseColor(); ++i) {
        double hue = 0, lightness = 0, saturation = 0;
        palette->GetHLS(i, hue, lightness, saturation);
        LightMin = std::min(LightMin, lightness);
        LightMax = std::max(LightMax, lightness);
    }
    LightRange = LightMax - LightMin;
    LightHalfRange = LightRange * 0.5;
    // Lightness from 0.25 to 0.75 gives a half range of 0.25 and a half width of 45 pixels; the
    // frame is then drawn around 45 - 18 = 27.
    IndicatorHalfWidth = int(LightHalfRange * 180);
    DrawGreyRamp();
    drawIndicator(IndicatorHalfWidth - 18);
    LightOffset = -0.1;
}

void TJacquardForm::DrawGreyRamp()
{
    ramp_ = QImage(RampWidth, RampHeight, QImage::Format_RGB888);
    for (int y = 0; y < RampHeight; ++y) {
        uchar* row = ramp_.scanLine(y);
        // Runs from black at the left to nearly white: column 60 gets 127 and the last one, 119,
        // gets 252.
        for (int i = 0; i < RampWidth; ++i)
            row[3 * i] = row[3 * i + 1] = row[3 * i + 2] = uchar(i * 255 / RampWidth);
    }
    GImage->setPixmap(QPixmap::fromImage(ramp_));
}

void TJacquardForm::drawIndicator(int x)
{
    // Draws on a copy, so the ramp stays clean and the frame's earlier place vanishes. Parts of
    // the frame beyond the ramp are cut off by the painter.
    QImage shown = ramp_.copy();
    QPainter painter(&shown);
    painter.setPen(QColor(0, 255, 255));
    painter.drawRect(QRect(QPoint(x - IndicatorHalfWidth, 0), QPoint(x + IndicatorHalfWidth, 19)));
    painter.end();
    GImage->setPixmap(QPixmap::fromImage(shown));
}

void TJacquardForm::MoveIndicator(int x)
{
    x = std::clamp(x, 0, RampWidth);
    DrawGreyRamp();
    drawIndicator(x);
    // Position 60 with a half range of 0.25 gives 0.5 - 0.25 = 0.25, the amount added to each
    // lightness.
    LightOffset = double(x) / RampWidth - LightHalfRange;
    if (EffectSwitch)
        recolourEffectEntries();
    RefreshImageAndPalette();
}

void TJacquardForm::recolourEffectEntries()
{
    TPalette* palette = MainImageForm ? MainImageForm->Palette.get() : nullptr;
    // The copies reach up to entry 2 * UsedColorCount - 1, so a count of 125 ends at 249, still
    // within the palette.
    if (!palette || UsedColorCount > 125)
        return;
    // Entry i gets its lightened or darkened copy at UsedColorCount + i - 1: with 40 used, entries
    // 2 to 40 go to 41 to 79. Reading from the unchanged originals keeps repeated drags from
    // adding up.
    for (int i = 2; i <= UsedColorCount; ++i) {
        double hue = 0, lightness = 0, saturation = 0;
        palette->GetHLS(i, hue, lightness, saturation);
        palette->SetHLS(
            UsedColorCount + i - 1, hue, std::clamp(lightness + LightOffset, 0.0, 1.0), saturation);
    }
}

bool TJacquardForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != GImage)
        return QWidget::eventFilter(watched, event);
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return false;
    const int x = int(mouse->position().x());
    // A drag starts only while the light mode shows the indicator. The press just moves the frame;
    // the offset and the colours change with the first move or the release.
    if (event->type() == QEvent::MouseButtonPress && IndicatorOn) {
        Dragging = true;
        DrawGreyRamp();
        drawIndicator(x);
        return true;
    }
    if (event->type() == QEvent::MouseMove && Dragging) {
        MoveIndicator(x);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && Dragging) {
        // The final position is applied before the drag ends, so a click without a move takes
        // effect too.
        MoveIndicator(x);
        Dragging = false;
        return true;
    }
    return false;
}
