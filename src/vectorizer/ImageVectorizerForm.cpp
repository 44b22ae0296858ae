/*
 * Collects the tracing settings in a tool window, runs a tracer on a copy of the active document's
 * pixels and adds the resulting vector objects to that document. Run builds a tracer for the pixel
 * depth, hands it the background or the protected colours, and drives it from a modal progress
 * window. The tracer reports back through callbacks that clamp and record each new object. In
 * surface mode the colour selector holds the chosen colours, and the tracer gets the complement of
 * that choice. Closing saves the settings and the choice, then asks the main menu to end the tool,
 * and it happens once per window.
 */
#include "vectorizer/ImageVectorizerForm.h"

#include "colour/ChoiceColor.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/SelectorGlyphs.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/ProgressForm.h"
#include "foundation/WaitCursor.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/IniFile.h"
#include "tools/MainMenu.h"
#include "vector/VecData.h"
#include "vector/VectorUndo.h"
#include "vectorizer/ImageVectorizer24.h"
#include "vectorizer/ImageVectorizer8.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "viewer/ToolWindowPlaces.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

TImageVectorizerForm* ImageVectorizerForm = nullptr;

namespace {

// Positions in the string table the constructor loads, so the numbers must match the entries of
// that language file.
enum FormText { TxtCaption = 0, TxtLine = 1, TxtSurface = 2, TxtObjectSize = 3, TxtRun = 4, TxtTooManyColors = 15 };
// Positions in the shared CommonStrings table, not in the window's own; each Down entry is the
// hint of a button while it is pressed.
enum CommonText { CmnNew = 11, CmnAll = 12, CmnBlockDown = 13, CmnBlock = 14, CmnInsertDown = 15, CmnInsert = 16,
    CmnBefore = 57 };
// A plain carriage return code. Qt::Key_Return has a different value, so MainImageKeyDown must be
// given this one.
constexpr int KeyReturn = 13;

QString settingsFile()
{
    return UserDezudezFile(QStringLiteral("ImageVectorizer.ini"));
}

// The colour choice is kept apart from the window's other settings; FormClose writes it here and
// the "Before" button reads it back.
QString colourFile()
{
    return UserDezudezFile(QStringLiteral("Main.ini"));
}

const QString IniSection = QStringLiteral("ImageVectorIni");
const QString ColourSection = QStringLiteral("VectorizerColor");

// Gives null without a canvas or without a main image, so callers test one pointer instead of the
// whole chain.
TUnionBitmap* activeImage(const TMainImageForm* canvas)
{
    return canvas && canvas->iMainImage ? canvas->iMainImage->CurrentBitmap : nullptr;
}

bool hasWorkArea(const TMainImageForm& canvas)
{
    return canvas.WorkArea && canvas.WorkArea->Mask;
}

// The colour buttons stand in a column right of the colour grid.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& hint, TSelectorGlyph face, int row)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(SelectorGlyph(face));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Five rows fill the height of the colour grid: row 4 starts at 4 + 84 = 88 and ends at 108,
    // where the grid ends too.
    b->setGeometry(188, 4 + 21 * row, 26, 20);
    return b;
}

// A warning box titled "Warning"; the button pressed.
int warningBox(const QString& text, TMsgDlgButtons buttons)
{
    TMessageRequest request;
    request.Kind = mtWarning;
    request.PlainBox = buttons == mbOK;
    request.Caption = QStringLiteral("Warning");
    request.Text = text;
    request.Buttons = buttons;
    return RunMessageDialog(request);
}

// The fitted curve of a region along the design's edge overshoots it: with
// its control points on the design a curve stays there.
void keepOnCanvas(TVecData& object, double width, double height)
{
    for (QPointF& p : object.Points)
        p = QPointF(std::clamp(p.x(), 0.0, width), std::clamp(p.y(), 0.0, height));
    // The stored bounds still describe the points before clamping, so they are worked out again.
    object.UpdateBounds();
}

// The progress window's calls for the tracer; events at most 30 times a second.
TVectorizerHooks progressHooks(TProgressForm& progress)
{
    TVectorizerHooks hooks;
    hooks.SetTitle = [&progress](const QString& text) { progress.SetTitle(text); };
    hooks.SetProgress = [&progress](double fraction) { progress.SetProgress(fraction); };
    // The hooks are copied as function objects; the shared pointer lets every copy use one clock
    // and keeps it alive after this function returns.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    hooks.ProcessMessages = [clock] {
        // 33 ms between calls gives about 30 a second. The tracer may call this for each row, and
        // handling events every time would slow the run.
        if (clock->elapsed() >= 33) {
            clock->restart();
            QCoreApplication::processEvents();
        }
    };
    // The progress window is captured by reference, here and in the title and progress calls, so
    // these hooks must not be called once it is deleted.
    hooks.Cancelled = [&progress] { return progress.Cancelled; };
    hooks.Warning = [](const QString& text) { warningBox(text, mbOK); };
    // Any answer but Retry counts as a refusal, and line mode's thinning then gives up.
    hooks.AskRetry = [](const QString& text) { return warningBox(text, mbRetry | mbCancel) == mrRetry; };
    return hooks;
}

} // namespace

TImageVectorizerForm::TImageVectorizerForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("ImageVectorizerForm"));
    // Its surface settings make it much taller than its line settings.
    TToolWindowPlaces::PlacedAgainWhenItGrows(*this);
    setWindowFlags(Qt::Tool);
    ApplyProgramFont(this);
    // The strings must be loaded before buildControls, which reads the labels from them while it
    // makes the controls.
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("ImageVectorizer_F"));
    buildControls();
    setWindowTitle(Strings.GetString(TxtCaption));
    if (MainImageForm)
        ColorSelector->SetPalette(MainImageForm->Palette.get());
    presence_.assign(PresenceBytes, 0);
    // Only the height changes between the two modes. The surface height is set here by hand
    // because the initial check of the surface button runs no handler.
    setFixedWidth(ClientWidth);
    resize(ClientWidth, SurfaceHeight);
    ImageVectorizerForm = this;
}

TImageVectorizerForm::~TImageVectorizerForm()
{
    // A newer window may already have taken the global pointer; it is cleared only while it still
    // points to this one.
    if (ImageVectorizerForm == this)
        ImageVectorizerForm = nullptr;
}

void TImageVectorizerForm::buildControls()
{
    LineRadioBtn = new QRadioButton(Strings.GetString(TxtLine), this);
    LineRadioBtn->setObjectName(QStringLiteral("LineRadioBtn"));
    LineRadioBtn->setGeometry(12, 10, 90, 20);
    SurfaceRadioBtn = new QRadioButton(Strings.GetString(TxtSurface), this);
    SurfaceRadioBtn->setObjectName(QStringLiteral("SurfaceRadioBtn"));
    SurfaceRadioBtn->setGeometry(112, 10, 100, 20);
    // Checked before the signals are connected: the handler uses the panel and the Run button,
    // which do not exist yet at this point.
    SurfaceRadioBtn->setChecked(true);
    // toggled is sent by the button going off as well as by the one going on; the test lets only
    // the newly chosen mode lay out the window.
    connect(LineRadioBtn, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            LineRadioBtnClick();
    });
    connect(SurfaceRadioBtn, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SurfaceRadioBtnClick();
    });

    PanelProtect = new QFrame(this);
    PanelProtect->setObjectName(QStringLiteral("PanelProtect"));
    PanelProtect->setGeometry(0, 36, ClientWidth, 150);
    ColorSelector = new TColorSelector(PanelProtect);
    ColorSelector->setObjectName(QStringLiteral("ColorSelector"));
    ColorSelector->SetXSquares(7);
    ColorSelector->SetYSquares(5);
    ColorSelector->setGeometry(8, 4, 172, 104);
    auto common = [](int i) { return CommonStrings.GetString(i); };
    using G = TSelectorGlyph;
    SpeedButtonProtectNew = speedButton(PanelProtect, "SpeedButtonProtectNew", common(CmnNew), G::New, 0);
    SpeedButtonProtectAll = speedButton(PanelProtect, "SpeedButtonProtectAll", common(CmnAll), G::All, 1);
    SpeedButtonOne = speedButton(PanelProtect, "SpeedButtonOne", common(CmnBlock), G::Block, 2);
    SpeedButtonDelete = speedButton(PanelProtect, "SpeedButtonDelete", common(CmnInsert), G::Insert, 3);
    SpeedButtonProtectBefore
        = speedButton(PanelProtect, "SpeedButtonProtectBefore", common(CmnBefore), G::Before, 4);
    SpeedButtonOne->setCheckable(true);
    SpeedButtonDelete->setCheckable(true);
    connect(SpeedButtonProtectNew, &QToolButton::clicked, this, &TImageVectorizerForm::SpeedButtonProtectNewClick);
    connect(SpeedButtonProtectAll, &QToolButton::clicked, this, &TImageVectorizerForm::SpeedButtonProtectAllClick);
    connect(SpeedButtonOne, &QToolButton::clicked, this, &TImageVectorizerForm::SpeedButtonOneClick);
    connect(SpeedButtonDelete, &QToolButton::clicked, this, &TImageVectorizerForm::SpeedButtonDeleteClick);
    connect(SpeedButtonProtectBefore, &QToolButton::clicked, this,
        &TImageVectorizerForm::SpeedButtonProtectBeforeClick);

    connect(ColorSelector, &TColorSelector::OnChange, this, [this] { selectionChanged(); });
    connect(ColorSelector, &TColorSelector::OnClick, this, [this] { selectionChanged(); });
    // Nothing is chosen at the start, so there is nothing to drop until selectionChanged finds a
    // colour.
    SpeedButtonProtectNew->setEnabled(false);

    cbObjectSize = new QCheckBox(PanelProtect);
    cbObjectSize->setObjectName(QStringLiteral("cbObjectSize"));
    cbObjectSize->setGeometry(8, 118, 18, 20);
    lbObjectSize = new QLabel(Strings.GetString(TxtObjectSize), PanelProtect);
    lbObjectSize->setObjectName(QStringLiteral("lbObjectSize"));
    lbObjectSize->setGeometry(28, 118, 100, 20);
    rzneObjectSize = new QSpinBox(PanelProtect);
    rzneObjectSize->setObjectName(QStringLiteral("rzneObjectSize"));
    rzneObjectSize->setRange(0, 100);
    // Set before valueChanged is connected, so building the window does not pull the focus into
    // this field.
    rzneObjectSize->setValue(30);
    rzneObjectSize->setGeometry(140, 117, 70, 22);
    connect(cbObjectSize, &QCheckBox::clicked, this, &TImageVectorizerForm::cbObjectSizeClick);
    connect(rzneObjectSize, &QSpinBox::valueChanged, this, &TImageVectorizerForm::rzneObjectSizeClick);
    // Brings the label and the number field in line with the unticked box, since clicked is sent
    // only for a user's click or click().
    cbObjectSizeClick();

    VectorPlayBtn = new QPushButton(Strings.GetString(TxtRun), this);
    VectorPlayBtn->setObjectName(QStringLiteral("VectorPlayBtn"));
    VectorPlayBtn->setGeometry(70, SurfaceRunTop, 80, 24);
    connect(VectorPlayBtn, &QPushButton::clicked, this, &TImageVectorizerForm::VectorPlayBtnClick);
}

void TImageVectorizerForm::InitForm(int)
{
    FormShow();
}

// False also when there is no image, so a caller that needs an image must test for one itself.
bool TImageVectorizerForm::fullColour() const
{
    const TUnionBitmap* image = activeImage(MainImageForm);
    return image && image->BitsPerPixel != 8;
}

void TImageVectorizerForm::FormShow()
{
    if (const TUnionBitmap* image = activeImage(MainImageForm)) {
        // The background line mode traces against depends on the depth: palette index 1, or white
        // as a packed 24-bit value. Other depths keep the value already there.
        if (image->BitsPerPixel == 8)
            BackgroundValue = 1;
        else if (image->BitsPerPixel == 24)
            BackgroundValue = 0xFFFFFF;
    }
    ReadIni();
}

void TImageVectorizerForm::ReadIni()
{
    const platform::TIniFile ini(settingsFile());
    // Both buttons have the same parent, so Qt keeps one of them checked. Switching Line on turns
    // Surface off by itself, and if both were stored as true the second call would win.
    LineRadioBtn->setChecked(ini.ReadBool(IniSection, QStringLiteral("LineChecked"), true));
    SurfaceRadioBtn->setChecked(ini.ReadBool(IniSection, QStringLiteral("SurfaceChecked"), false));
    // The spin box clamps a stored number to its range of 0 to 100.
    rzneObjectSize->setValue(ini.ReadInteger(IniSection, QStringLiteral("rzneObjectSize"), 30));
}

void TImageVectorizerForm::WriteIni()
{
    platform::TIniFile ini(settingsFile());
    ini.WriteBool(IniSection, QStringLiteral("LineChecked"), LineRadioBtn->isChecked());
    ini.WriteBool(IniSection, QStringLiteral("SurfaceChecked"), SurfaceRadioBtn->isChecked());
    ini.WriteInteger(IniSection, QStringLiteral("rzneObjectSize"), rzneObjectSize->value());
    ini.UpdateFile();
}

void TImageVectorizerForm::LineRadioBtnClick()
{
    PanelProtect->setVisible(false);
    // With a height of 24 the button ends at 64, which leaves 8 below it in LineHeight.
    VectorPlayBtn->move(VectorPlayBtn->x(), 40);
    resize(ClientWidth, LineHeight);
}

void TImageVectorizerForm::SurfaceRadioBtnClick()
{
    PanelProtect->setVisible(true);
    // The panel covers 36 to 186, so the button at 190 clears it and ends at 214 of 220.
    VectorPlayBtn->move(VectorPlayBtn->x(), SurfaceRunTop);
    resize(ClientWidth, SurfaceHeight);
}

void TImageVectorizerForm::cbObjectSizeClick()
{
    const bool on = cbObjectSize->isChecked();
    lbObjectSize->setEnabled(on);
    rzneObjectSize->setEnabled(on);
}

void TImageVectorizerForm::rzneObjectSizeClick()
{
    rzneObjectSize->setFocus();
}

void TImageVectorizerForm::SpeedButtonOneClick()
{
    SpeedButtonOne->setToolTip(CommonStrings.GetString(SpeedButtonOne->isChecked() ? CmnBlockDown : CmnBlock));
}

void TImageVectorizerForm::SpeedButtonDeleteClick()
{
    SpeedButtonDelete->setToolTip(CommonStrings.GetString(SpeedButtonDelete->isChecked() ? CmnInsertDown : CmnInsert));
}

// Repaints the chosen colours; "New" has something to drop only while
// colours are chosen.
void TImageVectorizerForm::selectionChanged()
{
    ColorSelector->Invalid();
    // Every path that changes the choice must come through here, or the button's state no longer
    // fits the count.
    SpeedButtonProtectNew->setEnabled(ColorSelector->GetCount() > 0);
}

void TImageVectorizerForm::SpeedButtonProtectNewClick()
{
    ColorSelector->Initial();
    selectionChanged();
}

void TImageVectorizerForm::SpeedButtonProtectBeforeClick()
{
    // Restores the choice FormClose saved when the tool was last closed.
    ColorSelector->LoadFromFile(colourFile(), ColourSection);
    selectionChanged();
}

// While "Insert Color" is down, the palette window's choice joins the
// chosen colours of a palette document ("Block Colors": with every index
// since the last choice).
void TImageVectorizerForm::ChoiceColorChanged(int index)
{
    index &= 0xFF;
    const int previous = lastPaletteIndex_;
    // Remembered even while "Insert Color" is up, so a block can start from an index picked before
    // the button was pressed.
    lastPaletteIndex_ = index;
    if (!MainImageForm || fullColour() || !SpeedButtonDelete->isChecked())
        return;
    // previous is -1 before the first choice. Equal indices must be kept out as well: the step
    // would be -1 and k would start below index and run away from it.
    if (SpeedButtonOne->isChecked() && previous >= 0 && previous != index) {
        const int step = index > previous ? 1 : -1;
        // Adds the indices strictly between the two choices; index itself follows after the loop.
        // From 10 to 14 this adds 11, 12 and 13, from 14 to 10 it adds 13, 12 and 11.
        for (int k = previous + step; k != index; k += step)
            ColorSelector->AddColor(k);
    }
    ColorSelector->AddColor(index);
    selectionChanged();
}

void TImageVectorizerForm::SpeedButtonProtectAllClick()
{
    TMainImageForm* canvas = MainImageForm;
    TUnionBitmap* image = activeImage(canvas);
    if (!canvas || !image)
        return;
    const TWaitCursor wait;
    // FormClose frees the map, so it may have to be made again before bits are set in it.
    if (presence_.empty())
        presence_.assign(PresenceBytes, 0);
    if (image->BitsPerPixel == 8) {
        TChoiceColor used;
        // A work area limits the search to the colours it covers; if collecting fails, the loop
        // below adds nothing.
        const bool collected = hasWorkArea(*canvas) ? canvas->CollectMaskedColors(used) : canvas->CollectUsedColors(used);
        for (int k = 0; collected && k < used.Count; ++k)
            ColorSelector->AddColor(used.Codes[size_t(k)]);
    } else {
        const int w = image->Width, h = image->Height;
        TUnionBitmap* mask = canvas->iMainImage->ViewMask();
        std::vector<uint8_t> row(size_t(w) * 3);
        std::vector<uint8_t> maskRow(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            image->GetRect(row.data(), int32_t(row.size()), 0, y, w, y + 1);
            // The mask is used only when it is 8-bit and as wide as the image. A row that cannot
            // be read from it counts as unmasked, so its pixels are all taken.
            const bool masked = mask && mask->BitsPerPixel == 8 && mask->Width == w
                && mask->GetRect(maskRow.data(), w, 0, y, w, y + 1);
            for (int x = 0; x < w; ++x) {
                // A non-zero mask byte leaves the pixel out, zero lets its colour count.
                if (masked && maskRow[size_t(x)] != 0)
                    continue;
                const uint8_t* p = row.data() + 3 * x;
                // The three bytes make one number with the first byte on top: bytes 1, 2, 3 give
                // 65536 + 512 + 3 = 66051. The largest, 16777215, falls in the last byte of the
                // map.
                const uint32_t index = uint32_t(p[0]) * 65536u + uint32_t(p[1]) * 256u + p[2];
                // The highest bit of a byte stands for its lowest index. 66051 is byte 8256,
                // remainder 3, so the bit is 0x80 >> 3 = 0x10. BuildUsedColorPalette must read the
                // bits in the same order.
                presence_[index / 8] |= uint8_t(0x80u >> (index % 8));
            }
        }
        BuildUsedColorPalette();
    }
    selectionChanged();
}

// Turns the presence map into a palette in ascending order of index, offers it in the selector and
// marks all its colours as chosen, so the user starts from everything and takes colours away.
void TImageVectorizerForm::BuildUsedColorPalette()
{
    int found = 0;
    for (size_t byte = 0; byte < presence_.size(); ++byte) {
        // Most of the two million bytes are zero in a typical image; one test passes over eight
        // colours.
        if (!presence_[byte])
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(presence_[byte] & (0x80u >> bit)))
                continue;
            const uint32_t index = uint32_t(byte * 8 + size_t(bit));
            // Colours past the limit are still counted but get no entry. As the walk goes upwards,
            // those with the lowest indices are kept. The index is taken apart from its low byte:
            // 66051 gives 3, 2, 1.
            if (found < MaxOfferedColors)
                ColorTable.SetRGB(found, uint8_t(index % 256), uint8_t((index / 256) % 256), uint8_t(index / 65536));
            ++found;
        }
    }
    UsedColors = std::min(found, MaxOfferedColors);
    ColorTable.SetColorCount(uint16_t(UsedColors));
    // The old codes refer to the previous palette, so they are dropped before the new one is set
    // and its entries are added.
    ColorSelector->Initial();
    ColorSelector->SetPalette(&ColorTable);
    for (int i = 0; i < UsedColors; ++i)
        ColorSelector->AddColor(i);
    selectionChanged();
    if (found >= MaxOfferedColors)
        warningBox(Strings.GetString(TxtTooManyColors), mbOK);
}

// Gives the tracer the complement of the choice: with 0, 1 and 5 in use and 1 chosen, the list is
// 0 and 5. Palette documents give indices, full-colour ones packed values.
std::vector<int32_t> TImageVectorizerForm::GetBgdColor()
{
    std::vector<int32_t> list;
    std::vector<bool> chosen(256, false);
    for (int i = 0; i < ColorSelector->GetCount(); ++i) {
        const int code = ColorSelector->GetCode(i);
        if (code >= 0 && code < 256)
            chosen[size_t(code)] = true;
    }
    TMainImageForm* canvas = MainImageForm;
    if (!canvas)
        return list;
    // A palette document's colours are collected afresh here, so "All" need not have been pressed;
    // the full-colour branch relies on the table its last press built.
    if (!fullColour()) {
        TChoiceColor used;
        const bool collected = hasWorkArea(*canvas) ? canvas->CollectMaskedColors(used) : canvas->CollectUsedColors(used);
        for (int k = 0; collected && k < used.Count; ++k)
            if (!chosen[size_t(used.Codes[size_t(k)] & 0xFF)])
                list.push_back(used.Codes[size_t(k)]);
        return list;
    }
    for (int i = 0; i < UsedColors; ++i) {
        if (chosen[size_t(i)])
            continue;
        const uint32_t c = ColorTable.GetColorRef(i);
        const int32_t red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
        // The palette entry has red in the low byte, while the list has it on top: 0x0000FF
        // becomes 0xFF0000.
        list.push_back(red * 65536 + green * 256 + blue);
    }
    return list;
}

std::unique_ptr<ImageVectorizer> TImageVectorizerForm::makeVectorizer(TMainImageForm& canvas)
{
    TUnionBitmap* bitmap = activeImage(&canvas);
    if (!bitmap)
        return nullptr;
    const int bits = bitmap->BitsPerPixel == 8 ? 8 : 24;
    // The tracer owns this copy of the pixels, so its clean-up steps do not touch the document's
    // bitmap.
    TVectorizerImage image(bitmap->Width, bitmap->Height, bits);
    if (bitmap->BitsPerPixel == bits)
        bitmap->GetRect(image.Bits.data(), image.Stride, 0, 0, image.Width, image.Height);
    TVectorizerOutput output;
    output.Objects = &canvas.VectorObjects();
    output.LayerKey = bitmap->LayerKey;
    TVecList* list = output.Objects;
    TMainImageForm* form = &canvas;
    const double width = bitmap->Width, height = bitmap->Height;
    // Called with the index of an object that must already be in the list. The callback holds
    // plain pointers to the canvas and its list, so both must outlive the tracer.
    output.RecordCreate = [form, list, width, height](int32_t index, bool newBundle) {
        // Clamped first, so the object has its final shape by the time the undo step is recorded.
        keepOnCanvas(*(*list)[size_t(index)], width, height);
        // The document's own undo is preferred; failing that, one is made on first need and kept
        // in the canvas for the objects that follow.
        VQVectorUndo* undo = Hooks::VectorEngine().DocumentUndo(form);
        if (!undo) {
            if (!form->VectorUndo)
                form->VectorUndo = new VQVectorUndo();
            undo = form->VectorUndo;
        }
        undo->Record(UndoCreate, index, list, 0, newBundle);
    };
    if (bits == 8) {
        std::array<uint32_t, 256> colours {};
        for (int i = 0; i < 256; ++i)
            colours[size_t(i)] = canvas.Palette ? canvas.Palette->GetColorRef(i) : 0;
        // The hooks stay empty here because the progress window they refer to does not exist yet;
        // runVectorizer sets them.
        return std::make_unique<ImageVectorizer8>(std::move(image), colours, std::move(output), TVectorizerHooks());
    }
    return std::make_unique<ImageVectorizer24>(std::move(image), std::move(output), TVectorizerHooks());
}

void TImageVectorizerForm::VectorPlayBtnClick()
{
    TMainImageForm* canvas = MainImageForm;
    const bool line = LineRadioBtn->isChecked(), surface = SurfaceRadioBtn->isChecked();
    std::unique_ptr<ImageVectorizer> tracer;
    if (canvas && (line || surface))
        tracer = makeVectorizer(*canvas);
    // Without a tracer, for want of a canvas or an image, the run is skipped but the tool still
    // closes.
    if (tracer) {
        if (line) {
            // Each mode gets only its own input: lines the background, surfaces the protected
            // colours, and those only if some colour is chosen.
            tracer->SetBackground(BackgroundValue);
        } else if (ColorSelector->GetCount() > 0) {
            protected_ = GetBgdColor();
            tracer->SetProtectedColors(protected_);
        }
        runVectorizer(*canvas, *tracer, !line);
    }
    // The tracer goes before FormClose clears the protected colours it was given.
    tracer.reset();
    FormClose();
}

void TImageVectorizerForm::runVectorizer(TMainImageForm& canvas, ImageVectorizer& tracer, bool surface)
{
    hide();
    // Removes a progress window left from before; deleting null does nothing.
    delete ProgressForm;
    auto* progress = new TProgressForm(nullptr);
    ProgressForm = progress;
    progress->SurfaceMode = surface;
    // The size limit applies only to surfaces with the box ticked; in every other case it is 1.
    progress->MinObjectSize = surface && cbObjectSize->isChecked() ? rzneObjectSize->value() : 1;
    const size_t before = canvas.VectorObjects().size();
    // The hooks reach the tracer through its output and hook copies.
    ImageVectorizer* t = &tracer;
    TVectorizerHooks hooks = progressHooks(*progress);
    t->SetHooks(hooks);
    progress->LinePass = [t] { t->VectorizeLines(); };
    progress->SurfacePass = [t](int32_t minimum) { t->VectorizeSurfaces(minimum); };
    // The passes run inside this modal call and must be over when it returns, since the next line
    // deletes the window their hooks refer to.
    progress->exec();
    delete progress;
    ProgressForm = nullptr;
    // Both counts are unsigned, so this relies on the run removing no objects: 12 before and 40
    // after give 28.
    LastRunObjects = canvas.VectorObjects().size() - before;
    // A run that added nothing, for instance a cancelled one, leaves the document's modified state
    // and its views alone.
    if (LastRunObjects > 0) {
        canvas.SaveVectorBundleStep();
        canvas.SetModified(true);
        // With the vector tool closed the overview shows the cached overlay,
        // which does not know of the new objects yet.
        if (VectorHook && !VectorHook->ToolWindowExists())
            VectorHook->RebuildOverlay();
        if (canvas.iMainImage)
            canvas.iMainImage->OverlayChanged();
        canvas.RefreshViews(false);
    }
}

void TImageVectorizerForm::FormClose()
{
    // Run and the window's close event both lead here. A second pass would save the selection just
    // emptied over the stored one, and nothing in this class sets the flag back.
    if (closing_)
        return;
    closing_ = true;
    protected_.clear();
    // Must come before Initial, which empties the selection being saved.
    ColorSelector->SaveToFile(colourFile(), ColourSection);
    ColorSelector->Initial();
    presence_.clear();
    // clear keeps the memory; this asks for the two megabytes back while the window object still
    // exists.
    presence_.shrink_to_fit();
    WriteIni();
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
}

void TImageVectorizerForm::closeEvent(QCloseEvent* event)
{
    // Covers a window closed without Run; after a run the call does nothing.
    FormClose();
    QWidget::closeEvent(event);
}

void TImageVectorizerForm::MainImageKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == KeyReturn && !closing_)
        VectorPlayBtn->click();
}
