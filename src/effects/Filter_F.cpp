/*
 * Runs the modal dialog that sets the parameters of one image filter and previews the result
 * beside the source. The caller's record is copied into a working copy, which the controls change;
 * OK copies it back and Cancel leaves the record alone. Each change goes through
 * UpdateFromControls to PaintAfter, which filters again only if the settings differ from the last
 * run or the visible part is not yet filtered. One window serves all the filter kinds: the kind
 * number selects the captions, ranges, layout and the meaning of the stored values.
 */
#include "effects/Filter_F.h"

#include "platform/kit/KitBitmapOps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <cstring>

// The preview boxes pass their mouse events to the dialog through this pointer. The constructor
// sets it and the destructor clears it if it still names that dialog.
TFilterForm* FilterForm = nullptr;

namespace {

template <class T> T* filterNamed(T* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

struct TKindText {
    const char* caption;
    const char* value;  // caption of the value group; none: no value control
    int min, max, tick;
};
// Indexed by the filter kind, so the order of the rows must match the kind numbers. The slider
// takes its range and tick spacing from here; a row without a value caption has no slider, and OK
// then skips reading one.
constexpr TKindText KindTexts[FilterKindCount] = {
    { "Intensity Detect", "&Low", 0, 255, 255 },
    { "Solarize", "&Threshold", 0, 255, 255 },
    { "Posterize", "&Levels per color plane", 2, 64, 64 },
    { "Mosaic", "&Tile size", 2, 64, 64 },
    { "Average", "&Sample size", 2, 255, 255 },
    { "Median", "&Sample size", 2, 100, 100 },
    { "Sharpen", "&Percentage", -1000, 1000, 1000 },
    { "Add Noise", "&Level", 0, 1000, 1000 },
    { "Emboss", "D&epth", 0, 1000, 500 },
    { "Gradient Filter", nullptr, 0, 0, 0 },
    { "Laplacian Filter", nullptr, 0, 0, 0 },
    { "Sobel Filter", nullptr, 0, 0, 0 },
    { "Prewitt Filter", nullptr, 0, 0, 0 },
    { "Shift and Difference Filter", nullptr, 0, 0, 0 },
    { "Line Segment Filter", nullptr, 0, 0, 0 },
    { "Gray Scale Filter", nullptr, 0, 0, 0 },
};
// The spatial filter number of list entry 0, kinds 9..14.
constexpr int SpatialOffsets[6] = { 8, 16, 22, 24, 26, 29 };
// The order is part of the stored data: Emboss saves the list index itself, so East is 2, and
// Gradient saves it with its offset added.
constexpr const char* Directions[8] = { "North", "North-East", "East", "South-East", "South", "South-West", "West",
    "North-West" };

// Relies on the six spatial kinds having consecutive numbers, as does the index kind - fkGradient
// into SpatialOffsets.
bool isSpatial(int kind) { return kind >= fkGradient && kind <= fkLineSegment; }

// Red is in the low byte, as in a COLORREF: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
QColor colorOf(int32_t colorRef)
{
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

void showSwatch(QFrame* swatch, const QColor& color)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, color);
    swatch->setPalette(p);
    // A child widget does not fill its background by default, so without this the palette colour
    // would not show.
    swatch->setAutoFillBackground(true);
}

// The bitmap's pixels as an image over the same memory (no copy).
QImage imageOver(const kit::KitBitmap& b)
{
    // The image only refers to the bitmap's memory, so it must not outlive the bitmap or a
    // reallocation of its pixels. bytesPerLine is passed because rows may be padded. An 8-bit
    // bitmap also needs its 256 palette entries as a colour table; any depth other than 8 or 32 is
    // read as 24-bit BGR.
    if (b.bitsPerPixel == 8) {
        QImage image(b.pixels.data(), b.width, b.height, b.bytesPerLine, QImage::Format_Indexed8);
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(b.palette[i].red, b.palette[i].green, b.palette[i].blue);
        image.setColorTable(table);
        return image;
    }
    if (b.bitsPerPixel == 32)
        return QImage(b.pixels.data(), b.width, b.height, b.bytesPerLine, QImage::Format_RGB32);
    return QImage(b.pixels.data(), b.width, b.height, b.bytesPerLine, QImage::Format_BGR888);
}

} // namespace

// ---- preview box -------------------------------------------------------------------

TFilterPreviewBox::TFilterPreviewBox(QWidget* parent, const char* name) : QWidget(parent)
{
    setObjectName(QLatin1String(name));
    // Picture is the box's back buffer. paintInto draws the preview into it, and paintEvent merely
    // copies it to the screen, so a repaint never runs a filter.
    Picture = QImage(TFilterForm::BoxWidth, TFilterForm::BoxHeight, QImage::Format_RGB32);
}

void TFilterPreviewBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Picture);
}

void TFilterPreviewBox::mousePressEvent(QMouseEvent* event)
{
    if (FilterForm)
        FilterForm->BoxMouseDown(event);
}

void TFilterPreviewBox::mouseMoveEvent(QMouseEvent* event)
{
    if (FilterForm)
        FilterForm->BoxMouseMove(event);
}

void TFilterPreviewBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (FilterForm)
        FilterForm->BoxMouseUp(event);
}

// ---- form ----------------------------------------------------------------------------

TFilterForm::TFilterForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FilterForm"));
    setModal(true);
    FilterForm = this;
    buildControls();
}

// Only after_ belongs to the dialog. The source bitmap comes from the caller's record and is not
// freed here.
TFilterForm::~TFilterForm()
{
    kit::FreeBitmap(after_);
    record_ = nullptr;
    if (FilterForm == this)
        FilterForm = nullptr;
}

void TFilterForm::buildControls()
{
    setFixedSize(426, 348);
    spdbtnRealSizeView = filterNamed(new QToolButton(this), "spdbtnRealSizeView", 8, 4, 40, 22);
    spdbtnFullSizeView = filterNamed(new QToolButton(this), "spdbtnFullSizeView", 50, 4, 40, 22);
    spdbtnRealSizeView->setText(QStringLiteral("1:1"));
    spdbtnFullSizeView->setText(QStringLiteral("Full"));
    for (QToolButton* b : { spdbtnRealSizeView, spdbtnFullSizeView }) {
        b->setCheckable(true);
        // The clicked signal comes from the user only, so letting the other button up with
        // setChecked does not call this handler again. With both up, fullView reports the full
        // view, because it looks at the 1:1 button alone.
        connect(b, &QToolButton::clicked, this, [this, b](bool down) {
            // One group: pressing one lets the other up; both may be up.
            if (down)
                (b == spdbtnRealSizeView ? spdbtnFullSizeView : spdbtnRealSizeView)->setChecked(false);
            ViewButtonClick();
        });
    }
    spdbtnRealSizeView->setChecked(true);
    paintbxBefore = new TFilterPreviewBox(this, "paintbxBefore");
    paintbxBefore->setGeometry(8, 32, BoxWidth, BoxHeight);
    paintbxAfter = new TFilterPreviewBox(this, "paintbxAfter");
    paintbxAfter->setGeometry(217, 32, BoxWidth, BoxHeight);
    auto* before = filterNamed(new QLabel(QStringLiteral("Before"), this), "lbBefore", 8, 212, 100, 16);
    auto* afterLabel = filterNamed(new QLabel(QStringLiteral("After"), this), "lbAfter", 217, 212, 100, 16);
    (void)before;
    (void)afterLabel;

    rzgrpbxFilterValue = filterNamed(new QGroupBox(this), "rzgrpbxFilterValue", 8, 248, 300, 57);
    rzedFirstValue = filterNamed(new QLineEdit(rzgrpbxFilterValue), "rzedFirstValue", 8, 24, 56, 22);
    trackbarFirstValue = filterNamed(new QSlider(Qt::Horizontal, rzgrpbxFilterValue), "trackbarFirstValue", 72, 22, 220, 26);
    trackbarFirstValue->setTickPosition(QSlider::TicksBelow);
    rzgrpbxHigh = filterNamed(new QGroupBox(QStringLiteral("&High"), this), "rzgrpbxHigh", 8, 312, 300, 57);
    rzedHigh = filterNamed(new QLineEdit(rzgrpbxHigh), "rzedHigh", 8, 24, 56, 22);
    trackbarHigh = filterNamed(new QSlider(Qt::Horizontal, rzgrpbxHigh), "trackbarHigh", 72, 22, 220, 26);
    trackbarHigh->setRange(0, 255);
    trackbarHigh->setTickInterval(255);
    trackbarHigh->setTickPosition(QSlider::TicksBelow);
    rzlbSecondValue = filterNamed(new QLabel(QStringLiteral("Before"), this), "rzlbSecondValue", 8, 378, 90, 16);
    rzcombobxSecondValue = filterNamed(new QComboBox(this), "rzcombobxSecondValue", 100, 374, 160, 22);
    rzlbSecondValue->setBuddy(rzcombobxSecondValue);

    rzgrpbxColors = filterNamed(new QGroupBox(QStringLiteral("Colors"), this), "rzgrpbxColors", 8, 400, 410, 108);
    rzchkbxRed = filterNamed(new QCheckBox(QStringLiteral("Red"), rzgrpbxColors), "rzchkbxRed", 8, 20, 60, 20);
    rzchkbxGreen = filterNamed(new QCheckBox(QStringLiteral("Green"), rzgrpbxColors), "rzchkbxGreen", 8, 44, 60, 20);
    rzchkbxBlue = filterNamed(new QCheckBox(QStringLiteral("Blue"), rzgrpbxColors), "rzchkbxBlue", 8, 68, 60, 20);
    shInColor = filterNamed(new QFrame(rzgrpbxColors), "shInColor", 80, 20, 30, 30);
    shOutColor = filterNamed(new QFrame(rzgrpbxColors), "shOutColor", 80, 60, 30, 30);
    for (QFrame* s : { shInColor, shOutColor })
        s->setFrameShape(QFrame::Box);
    const char* edits[6] = { "rzspinedInR", "rzspinedInG", "rzspinedInB", "rzspinedOutR", "rzspinedOutG",
        "rzspinedOutB" };
    QSpinBox** fields[6] = { &rzspinedInR, &rzspinedInG, &rzspinedInB, &rzspinedOutR, &rzspinedOutG, &rzspinedOutB };
    // Places two rows of three spin edits: i / 3 is the row (in, then out) and i % 3 the channel.
    // Edit 4, for example, is the green of the out colour, at x = 120 + 1 * 90 = 210 and y = 62.
    for (int i = 0; i < 6; ++i) {
        *fields[i] = filterNamed(new QSpinBox(rzgrpbxColors), edits[i], 120 + (i % 3) * 90, i < 3 ? 22 : 62, 80, 24);
        (*fields[i])->setRange(0, 255);
    }
    rzgrpbxGrayScale = filterNamed(new QGroupBox(QStringLiteral("Red + Green + Blue must equal 1000. "), this),
        "rzgrpbxGrayScale", 8, 248, 300, 57);
    rzspinedGrayScaleR = filterNamed(new QSpinBox(rzgrpbxGrayScale), "rzspinedGrayScaleR", 8, 24, 80, 24);
    rzspinedGrayScaleG = filterNamed(new QSpinBox(rzgrpbxGrayScale), "rzspinedGrayScaleG", 108, 24, 80, 24);
    rzspinedGrayScaleB = filterNamed(new QSpinBox(rzgrpbxGrayScale), "rzspinedGrayScaleB", 208, 24, 80, 24);

    rzbitbtnOK = filterNamed(new QPushButton(QStringLiteral("OK"), this), "rzbitbtnOK", 336, 248, 82, 26);
    rzbitbtnCancel = filterNamed(new QPushButton(QStringLiteral("Cancel"), this), "rzbitbtnCancel", 336, 280, 82, 26);
    // With autoDefault on, QDialog would let Enter in an edit press one of these buttons; here
    // Enter is meant to take the typed number.
    rzbitbtnOK->setAutoDefault(false);
    rzbitbtnCancel->setAutoDefault(false);
    connect(rzbitbtnOK, &QPushButton::clicked, this, &TFilterForm::rzbitbtnOKClick);
    connect(rzbitbtnCancel, &QPushButton::clicked, this, [this] {
        ModalResult = mrCancel;
        reject();
    });
    // A click in an edit selects its text.
    for (QWidget* w : std::initializer_list<QWidget*> { rzedFirstValue, rzedHigh })
        w->installEventFilter(this);
    // findChildren sees only widgets that already exist, so this loop has to stay after the
    // creation of the spin edits.
    for (QSpinBox* s : findChildren<QSpinBox*>())
        s->installEventFilter(this);
    rzedFirstValue->clear();
    rzcombobxSecondValue->clear();
}

// Loads a record into the controls, lays the window out for its kind and draws both previews. The
// record must outlive the dialog, since OK writes to it. Without a record the kind, the values and
// the source stay as they were, and only the layout and previews are renewed.
void TFilterForm::InitFilter(int kind, FilterParams* record)
{
    if (record) {
        kind_ = std::clamp(kind, 0, FilterKindCount - 1);
        record_ = record;
        working_ = *record;
        const TKindText& t = KindTexts[kind_];
        setWindowTitle(QString::fromLatin1(t.caption));
        if (t.value) {
            rzgrpbxFilterValue->setTitle(QString::fromLatin1(t.value));
            // The range must be set before the value, or the slider would clamp the value to its
            // old range. The text is read back from the slider, so it shows the clamped number: a
            // stored 100 for Posterize, whose range is 2 to 64, appears as 64.
            trackbarFirstValue->setRange(t.min, t.max);
            trackbarFirstValue->setTickInterval(t.tick);
            trackbarFirstValue->setPageStep(std::max(1, (t.max - t.min) / 10));
            const int value = kind_ == fkEmboss ? working_.Filter.Values[0] : working_.Filter.Values[0];
            trackbarFirstValue->setValue(value);
            rzedFirstValue->setText(QString::number(trackbarFirstValue->value()));
        }
        fillSecondList();
        if (kind_ == fkIntensityDetect) {
            trackbarHigh->setValue(working_.Filter.Values[1]);
            rzedHigh->setText(QString::number(trackbarHigh->value()));
            // Values[2] holds one flag per channel: 0x1 red, 0x10 green, 0x100 blue, so 0x101
            // means red and blue. Zero stands for the grey scale mode, in which the colour group
            // is disabled and its swatches take the button colour.
            const uint32_t flags = uint32_t(working_.Filter.Values[2]);
            if (flags != 0) {
                rzcombobxSecondValue->setCurrentIndex(1);
                rzchkbxRed->setChecked(flags & 0x1);
                rzchkbxGreen->setChecked(flags & 0x10);
                rzchkbxBlue->setChecked(flags & 0x100);
                rzgrpbxColors->setEnabled(true);
                showColours();
            } else {
                rzcombobxSecondValue->setCurrentIndex(0);
                rzgrpbxColors->setEnabled(false);
                const QColor face = palette().color(QPalette::Button);
                showSwatch(shInColor, face);
                showSwatch(shOutColor, face);
            }
        }
        if (kind_ == fkGrayScale) {
            const int16_t* f[3] = { &working_.GrayScale.Red, &working_.GrayScale.Green, &working_.GrayScale.Blue };
            QSpinBox* e[3] = { rzspinedGrayScaleR, rzspinedGrayScaleG, rzspinedGrayScaleB };
            for (int i = 0; i < 3; ++i) {
                // A new QSpinBox stops at 99, so the maximum has to be raised before a factor such
                // as 300 is set. factorChanged narrows the limit later, as the user edits.
                e[i]->setMaximum(1000);
                e[i]->setValue(*f[i]);
            }
        }
        source_ = kind_ == fkGrayScale ? working_.GrayScale.Bitmap : working_.Filter.Bitmap;
    }
    applyLayout();
    // The first connection is made after the controls are filled, so the values loaded on that
    // first call do not run back through the change handlers.
    connectValueControls();
    if (source_ && source_->allocated) {
        // The result bitmap is remade to the source's size, depth and palette, because filterArea
        // copies rows between the two at the same positions. The old one is freed first, since
        // InitFilter may be called again on the same dialog.
        kit::FreeBitmap(after_);
        kit::CreateBitmap(after_, kit::MemoryConventional, source_->width, source_->height, source_->bitsPerPixel,
            source_->bitsPerPixel == 8 ? source_->palette : nullptr);
        after_.colors = source_->colors;
    }
    // Forces a new filter run even if the settings equal those of the last one, as the source may
    // now be another bitmap.
    hasFiltered_ = false;
    filteredArea_ = QRect();
    // Both boxes are first filled with the hatched pattern. The previews are then drawn over it,
    // so a picture smaller than the box keeps the pattern around it, and a box without a source
    // shows the pattern alone.
    paintInto(*paintbxBefore, nullptr);
    paintInto(*paintbxAfter, nullptr);
    PaintBefore();
    PaintAfter(true);
}

void TFilterForm::fillSecondList()
{
    QComboBox* list = rzcombobxSecondValue;
    list->clear();
    const int32_t* v = working_.Filter.Values;
    switch (kind_) {
    case fkIntensityDetect:
        list->addItems({ QStringLiteral("Gray Scale"), QStringLiteral("RGB") });
        break;
    case fkAddNoise:
        rzlbSecondValue->setText(QStringLiteral("&Channel"));
        list->addItems({ QStringLiteral("Master"), QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue") });
        // The stored index is clamped to the list, so a record with a number out of range still
        // selects an entry.
        list->setCurrentIndex(std::clamp(v[1], 0, 3));
        break;
    case fkEmboss:
        rzlbSecondValue->setText(QStringLiteral("&Direction"));
        for (const char* d : Directions)
            list->addItem(QString::fromLatin1(d));
        list->setCurrentIndex(std::clamp(v[1], 0, 7));
        break;
    default:
        if (!isSpatial(kind_))
            break;
        rzlbSecondValue->setText(QStringLiteral("Filter &value"));
        switch (kind_) {
        case fkGradient:
            for (const char* d : Directions)
                list->addItem(QString::fromLatin1(d));
            break;
        case fkLaplacian:
            list->addItems({ QStringLiteral("Filter1"), QStringLiteral("Filter2"), QStringLiteral("Filter3"),
                QStringLiteral("Diagonal"), QStringLiteral("Horizontal"), QStringLiteral("Vertical") });
            break;
        case fkShiftDifference:
            list->addItems({ QStringLiteral("Diagonal"), QStringLiteral("Horizontal"), QStringLiteral("Vertical") });
            break;
        case fkLineSegment:
            list->addItems({ QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
                QStringLiteral("Left to Right Diagonal"), QStringLiteral("Right to Left Diagonal") });
            break;
        default:
            list->addItems({ QStringLiteral("Horizontal"), QStringLiteral("Vertical") });
        }
        // The record stores a filter number that counts through all the spatial kinds, while the
        // list starts at 0 for each kind. For Shift and Difference, a stored 27 gives 27 - 26 = 1,
        // Horizontal. UpdateFromControls adds the same offset back.
        list->setCurrentIndex(v[0] - SpatialOffsets[kind_ - fkGradient]);
    }
}

// Some groups share the same area of the window, such as the value group and the grey scale group
// at the top position 248, so each kind must hide what it does not use. Only the tops are moved;
// the left positions come from buildControls. The comparisons with <= rely on the numeric order of
// the kinds.
void TFilterForm::applyLayout()
{
    struct Place {
        QWidget* widget;
        int top;
    };
    const auto place = [](std::initializer_list<Place> places) {
        for (const Place& p : places)
            p.widget->move(p.widget->x(), p.top);
    };
    const auto show = [this](bool value, bool high, bool second, bool colours, bool grey) {
        rzgrpbxFilterValue->setVisible(value);
        rzgrpbxHigh->setVisible(high);
        rzlbSecondValue->setVisible(second);
        rzcombobxSecondValue->setVisible(second);
        rzgrpbxColors->setVisible(colours);
        rzgrpbxGrayScale->setVisible(grey);
    };
    int height = 348;
    if (kind_ == fkIntensityDetect) {
        height = 516;
        place({ { rzgrpbxFilterValue, 248 }, { rzgrpbxHigh, 312 }, { rzbitbtnOK, 280 }, { rzbitbtnCancel, 312 },
            { rzgrpbxColors, 400 } });
        show(true, true, true, true, false);
    } else if (kind_ <= fkSharpen) {
        place({ { rzgrpbxFilterValue, 248 }, { rzbitbtnOK, 248 }, { rzbitbtnCancel, 280 } });
        show(true, false, false, false, false);
    } else if (kind_ <= fkEmboss) {
        height = 372;
        place({ { rzgrpbxFilterValue, 248 }, { rzlbSecondValue, 313 }, { rzcombobxSecondValue, 310 },
            { rzbitbtnOK, 264 }, { rzbitbtnCancel, 296 } });
        show(true, false, true, false, false);
    } else if (kind_ <= fkLineSegment) {
        height = 337;
        place({ { rzlbSecondValue, 265 }, { rzcombobxSecondValue, 262 }, { rzbitbtnOK, 240 },
            { rzbitbtnCancel, 272 } });
        show(false, false, true, false, false);
    } else {
        height = 346;
        place({ { rzgrpbxGrayScale, 248 }, { rzbitbtnOK, 256 }, { rzbitbtnCancel, 280 } });
        show(false, false, false, false, true);
    }
    // The size is fixed, so the new height has to be set as a fixed size again; the width stays.
    setFixedSize(width(), height);
}

void TFilterForm::connectValueControls()
{
    // InitFilter can run more than once on a dialog. Without this guard each further call would
    // connect the handlers again, and one change would be handled several times.
    if (connected_)
        return;
    connected_ = true;
    connect(trackbarFirstValue, &QSlider::valueChanged, this, [this](int position) {
        rzedFirstValue->setText(QString::number(position));
        UpdateFromControls();
    });
    connect(trackbarHigh, &QSlider::valueChanged, this, [this](int position) {
        rzedHigh->setText(QString::number(position));
        UpdateFromControls();
    });
    connect(rzcombobxSecondValue, &QComboBox::currentIndexChanged, this, &TFilterForm::secondListChanged);
    connect(rzchkbxRed, &QCheckBox::toggled, this, [this](bool on) { channelToggled(0x1, on); });
    connect(rzchkbxGreen, &QCheckBox::toggled, this, [this](bool on) { channelToggled(0x10, on); });
    connect(rzchkbxBlue, &QCheckBox::toggled, this, [this](bool on) { channelToggled(0x100, on); });
    for (QSpinBox* s : { rzspinedInR, rzspinedInG, rzspinedInB, rzspinedOutR, rzspinedOutG, rzspinedOutB })
        connect(s, &QSpinBox::valueChanged, this, &TFilterForm::colourEditChanged);
    for (QSpinBox* s : { rzspinedGrayScaleR, rzspinedGrayScaleG, rzspinedGrayScaleB })
        connect(s, &QSpinBox::valueChanged, this, [this, s] { factorChanged(s); });
}

// Copies the controls into the working copy, then refreshes the After preview. What is stored
// where depends on the kind, so only the fields the kind uses are written. The first value comes
// from the slider, not from the text beside it: a number being typed counts only once enterValue
// has passed it to the slider.
void TFilterForm::UpdateFromControls()
{
    int32_t* v = working_.Filter.Values;
    const int index = rzcombobxSecondValue->currentIndex();
    if (kind_ == fkIntensityDetect) {
        v[0] = trackbarFirstValue->value();
        v[1] = trackbarHigh->value();
    } else if (kind_ <= fkSharpen) {
        v[0] = trackbarFirstValue->value();
    } else if (kind_ <= fkEmboss) {
        v[0] = trackbarFirstValue->value();
        // currentIndex is -1 when nothing is selected; max turns that into the first entry.
        v[1] = std::max(index, 0);
    } else if (kind_ <= fkLineSegment) {
        v[0] = std::max(index, 0) + SpatialOffsets[kind_ - fkGradient];
    } else {
        working_.GrayScale.Red = int16_t(rzspinedGrayScaleR->value());
        working_.GrayScale.Green = int16_t(rzspinedGrayScaleG->value());
        working_.GrayScale.Blue = int16_t(rzspinedGrayScaleB->value());
    }
    PaintAfter(true);
}

void TFilterForm::secondListChanged(int index)
{
    if (kind_ == fkIntensityDetect) {
        // Entry 1 is RGB: the flags are rebuilt from the check boxes, which keep their state while
        // the group is disabled, so a change to grey scale and back restores the channels. Entry 0
        // stores zero flags, which is how InitFilter later recognises grey scale.
        if (index == 1) {
            rzgrpbxColors->setEnabled(true);
            uint32_t flags = 0;
            flags |= rzchkbxRed->isChecked() ? 0x1 : 0;
            flags |= rzchkbxGreen->isChecked() ? 0x10 : 0;
            flags |= rzchkbxBlue->isChecked() ? 0x100 : 0;
            working_.Filter.Values[2] = int32_t(flags);
            showColours();
        } else {
            rzgrpbxColors->setEnabled(false);
            working_.Filter.Values[2] = 0;
        }
    }
    UpdateFromControls();
}

void TFilterForm::channelToggled(uint32_t bit, bool on)
{
    if (kind_ == fkIntensityDetect) {
        uint32_t flags = uint32_t(working_.Filter.Values[2]);
        // Sets or clears one channel's flag and leaves the others: with 0x111 stored, switching
        // green off gives 0x101.
        flags = on ? flags | bit : flags & ~bit;
        working_.Filter.Values[2] = int32_t(flags);
    }
    UpdateFromControls();
}

void TFilterForm::showColours()
{
    const int32_t in = working_.Filter.Values[3], out = working_.Filter.Values[4];
    // Without the blockers, the first setValue would run colourEditChanged, which rebuilds both
    // colours from all six edits while some still hold old numbers, and would overwrite the stored
    // values. The swatches are set directly because that handler does not run here.
    const QSignalBlocker b1(rzspinedInR), b2(rzspinedInG), b3(rzspinedInB), b4(rzspinedOutR), b5(rzspinedOutG),
        b6(rzspinedOutB);
    rzspinedInR->setValue(in & 0xFF);
    rzspinedInG->setValue((in >> 8) & 0xFF);
    rzspinedInB->setValue((in >> 16) & 0xFF);
    rzspinedOutR->setValue(out & 0xFF);
    rzspinedOutG->setValue((out >> 8) & 0xFF);
    rzspinedOutB->setValue((out >> 16) & 0xFF);
    showSwatch(shInColor, colorOf(in));
    showSwatch(shOutColor, colorOf(out));
}

void TFilterForm::colourEditChanged()
{
    const auto colourRef = [](QSpinBox* r, QSpinBox* g, QSpinBox* b) {
        // Packs the channels with red lowest: 255, 128 and 0 give 0x0080FF. The spin edits' range
        // of 0 to 255 keeps a channel from spilling into the next byte.
        return int32_t(r->value() | g->value() << 8 | b->value() << 16);
    };
    working_.Filter.Values[3] = colourRef(rzspinedInR, rzspinedInG, rzspinedInB);
    working_.Filter.Values[4] = colourRef(rzspinedOutR, rzspinedOutG, rzspinedOutB);
    showSwatch(shInColor, colorOf(working_.Filter.Values[3]));
    showSwatch(shOutColor, colorOf(working_.Filter.Values[4]));
    UpdateFromControls();
}

void TFilterForm::factorChanged(QSpinBox* edit)
{
    // The changed edit may go up to what the other two leave of 1000. With 300 and 590 in the
    // others, its limit becomes 1000 - 890 = 110.
    int others = 0;
    for (QSpinBox* s : { rzspinedGrayScaleR, rzspinedGrayScaleG, rzspinedGrayScaleB })
        if (s != edit)
            others += s->value();
    // The limit applies to further changes; the value just given stays.
    edit->setMaximum(std::max(edit->value(), 1000 - others));
    UpdateFromControls();
}

// Takes a typed number over to its slider. A number within the slider's range moves it, and the
// slider's change handler then updates the preview. If the slider already stands there, no signal
// comes, so update decides whether the settings are read again. Text that is no number, or one out
// of range, is replaced by the slider's value: 70 typed for Posterize is refused because the range
// ends at 64.
void TFilterForm::enterValue(QLineEdit* edit, QSlider* bar, bool update)
{
    bool number = false;
    const int value = edit->text().trimmed().toInt(&number);
    if (number && value >= bar->minimum() && value <= bar->maximum()) {
        if (value != bar->value())
            bar->setValue(value);  // its change shows the value and updates
        else if (update)
            UpdateFromControls();
        return;
    }
    edit->setText(QString::number(bar->value()));
}

bool TFilterForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        // The filter runs before the edit handles the event itself, and a mouse press would move
        // the cursor and drop the selection. The queued call selects the text after that handling
        // is done.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
        else if (auto* spin = qobject_cast<QSpinBox*>(watched))
            QMetaObject::invokeMethod(spin, &QSpinBox::selectAll, Qt::QueuedConnection);
    }
    // Leaving an edit (Tab, or a click on OK) takes its number as Enter
    // would, so the value the dialog shows is the one it hands back.
    if (event->type() == QEvent::FocusOut) {
        if (watched == rzedFirstValue)
            enterValue(rzedFirstValue, trackbarFirstValue, false);
        else if (watched == rzedHigh)
            enterValue(rzedHigh, trackbarHigh, true);
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == rzedFirstValue) {
        if (enter) {
            enterValue(rzedFirstValue, trackbarFirstValue, false);
        } else {
            // The key is given to the edit by hand so that the settings can be read after it has
            // been handled. Calling event() directly does not pass through this filter again, and
            // returning true keeps Qt from delivering the same key a second time.
            rzedFirstValue->event(event);
        }
        UpdateFromControls();
        return true;
    }
    if (watched == rzedHigh && enter) {
        enterValue(rzedHigh, trackbarHigh, false);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Alt with the letter underlined in the second list's label moves the focus to that list: C for
// Channel, D for Direction, V for Filter value. Each letter works only for the kinds that show
// that label.
void TFilterForm::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::AltModifier
        && ((event->key() == Qt::Key_C && kind_ == fkAddNoise) || (event->key() == Qt::Key_D && kind_ == fkEmboss)
            || (event->key() == Qt::Key_V && isSpatial(kind_)))) {
        rzcombobxSecondValue->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFilterForm::rzbitbtnOKClick()
{
    // The typed numbers are taken first, because the button can be activated without the edit
    // losing the focus. Only then is the working copy, with all its values, written to the
    // caller's record.
    if (KindTexts[kind_].value)
        enterValue(rzedFirstValue, trackbarFirstValue, false);
    if (kind_ == fkIntensityDetect)
        enterValue(rzedHigh, trackbarHigh, true);
    if (record_)
        *record_ = working_;
    ModalResult = mrOK;
    accept();
}

// ---- previews ------------------------------------------------------------------------

bool TFilterForm::fullView() const { return !spdbtnRealSizeView->isChecked(); }

// The two views differ in where the picture lies in the box, so both boxes are cleared to the
// pattern before they are drawn; otherwise parts of the old view would stay at the edges. The
// settings have not changed, hence PaintAfter(false): the filter runs only if the new view shows
// pixels not filtered yet.
void TFilterForm::ViewButtonClick()
{
    ScrollOffset = QPoint();
    Dragging = false;
    paintInto(*paintbxBefore, nullptr);
    paintInto(*paintbxAfter, nullptr);
    PaintBefore();
    PaintAfter(false);
}

void TFilterForm::PaintBefore()
{
    if (source_ && source_->allocated)
        paintInto(*paintbxBefore, source_);
}

// With refilter set, the working settings are compared with those of the last run, and only a
// difference discards the filtered area. Without it the last settings stay in force, and just the
// part that comes into view is filtered. A repeated call with nothing changed merely paints.
void TFilterForm::PaintAfter(bool refilter)
{
    if (!source_ || !source_->allocated || !after_.allocated)
        return;
    if (refilter && (!hasFiltered_ || !(filtered_ == working_))) {
        filtered_ = working_;
        hasFiltered_ = true;
        filteredArea_ = QRect();
    }
    if (hasFiltered_) {
        QRect dest, shown;
        previewRects(source_->width, source_->height, dest, shown);
        // Only the visible part is tested, so in the 1:1 view of a large image a change costs a
        // run over about one box, not the whole image. An empty filtered area contains nothing,
        // which forces the run.
        if (!filteredArea_.contains(shown))
            filterArea(shown);
    }
    paintInto(*paintbxAfter, &after_);
}

QRect TFilterForm::FilteredArea() const { return filteredArea_; }

// Filters the part `area` of the working copy into after_: the filter runs on
// a cut-out reaching as far around it as the filter reads, so the pixels of
// area come out as a run over the whole copy gives them.
void TFilterForm::filterArea(const QRect& area)
{
    const QRect whole(0, 0, source_->width, source_->height);
    const QRect cut = filterInput(area) & whole;
    ++FilterRuns;
    filteredArea_ = area;
    // When the filter needs the whole image, cutting out gains nothing: the source is copied into
    // the result bitmap and filtered there in place. The source itself is never filtered, since
    // later runs start from it again.
    if (cut == whole) {
        kit::CopyBitmap(after_, *source_);
        RunFilterKind(kind_, filtered_, after_);
        return;
    }
    // Gives 1, 3 or 4 bytes for 8, 24 or 32 bits; the byte offsets within the rows below depend on
    // it.
    const int pixelBytes = source_->bitsPerPixel / 8;
    kit::KitBitmap part;
    if (kit::CreateBitmap(part, kit::MemoryConventional | kit::MemoryNoClear, cut.width(), cut.height(),
            source_->bitsPerPixel, source_->bitsPerPixel == 8 ? source_->palette : nullptr)
        != kit::Success)
        return;
    part.colors = source_->colors;
    for (int y = 0; y < cut.height(); ++y)
        std::memcpy(part.row(y), source_->row(cut.top() + y) + size_t(cut.left()) * pixelBytes,
            size_t(cut.width()) * pixelBytes);
    RunFilterKind(kind_, filtered_, part);
    // The margin was needed only as input, so it is skipped when copying back. With a margin of 2
    // and an area starting at x = 100, the cut starts at 98 and dx is 2; at the image's left edge
    // the cut is clipped to 0 and dx is 0.
    const int dx = area.left() - cut.left(), dy = area.top() - cut.top();
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(after_.row(area.top() + y) + size_t(area.left()) * pixelBytes,
            part.row(dy + y) + size_t(dx) * pixelBytes, size_t(area.width()) * pixelBytes);
}

// The pixels the filter of the last run reads to give those of area (before
// clipping to the image).
QRect TFilterForm::filterInput(const QRect& area) const
{
    const int32_t* v = filtered_.Filter.Values;
    switch (kind_) {
    case fkAverage:
    case fkMedian: {
        // Half the sample size on each side: a sample of 5 reads 2 pixels around each pixel. The
        // max keeps a stored zero or negative size from giving a negative reach.
        const int reach = std::max(v[0], 1) / 2;
        return area.adjusted(-reach, -reach, reach, reach);
    }
    case fkMosaic: {
        // Tiles lie on a grid from the top left: take the whole tiles.
        const int t = std::max(v[0], 1);
        // Starting the cut on a tile border keeps its tiles in line with those of the whole image.
        // With tiles of 8, an area from x = 13 to 29 becomes 8 to 31: 13 / 8 * 8 = 8 and (29 / 8 +
        // 1) * 8 = 32, less 1 because QRect's right edge is inclusive.
        const int left = area.left() / t * t, top = area.top() / t * t;
        const int right = (area.right() / t + 1) * t, bottom = (area.bottom() / t + 1) * t;
        return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    case fkSharpen:
    case fkEmboss: return area.adjusted(-1, -1, 1, 1);
    default: return isSpatial(kind_) ? area.adjusted(-1, -1, 1, 1) : area;
    }
}

// Finds which part of a w by h picture is shown and where it lies in the box. At 1:1 each axis is
// treated alone: a side shorter than the box is shown whole and centred, a longer one fills the
// box from the scroll offset. PaintAfter filters by this same source rectangle, so both must use
// this method.
void TFilterForm::previewRects(int w, int h, QRect& dest, QRect& src) const
{
    const int W = BoxWidth, H = BoxHeight;
    const int sx = ScrollOffset.x(), sy = ScrollOffset.y();
    if (!fullView()) {
        if (w < W && h < H) {
            dest = QRect((W - w) / 2, (H - h) / 2, w, h);
            src = QRect(0, 0, w, h);
        } else if (w < W) {
            dest = QRect((W - w) / 2, 0, w, H);
            src = QRect(0, sy, w, H);
        } else if (h < H) {
            dest = QRect(0, (H - h) / 2, W, h);
            src = QRect(sx, 0, W, h);
        } else {
            dest = QRect(0, 0, W, H);
            src = QRect(sx, sy, W, H);
        }
    } else {
        const double rx = double(w) / W, ry = double(h) / H;
        // The side with the larger ratio fills the box and the other is scaled by the same factor
        // and centred. With rx = 4 and ry = 2, the picture takes the full width and h / 4, half
        // the box's height. A picture smaller than the box is enlarged in the same way.
        if (rx > ry)
            dest = QRect(0, int((H - h / rx) * 0.5), W, int(h / rx));
        else
            dest = QRect(int((W - w / ry) * 0.5), 0, int(w / ry), H);
        src = QRect(0, 0, w, h);
    }
}

void TFilterForm::paintInto(TFilterPreviewBox& box, const kit::KitBitmap* bitmap)
{
    QPainter painter(&box.Picture);
    if (!bitmap) {
        painter.fillRect(box.Picture.rect(), palette().color(QPalette::Button));
        painter.fillRect(box.Picture.rect(), QBrush(palette().color(QPalette::ButtonText), Qt::DiagCrossPattern));
        box.DestRect = QRect();
        box.SourceRect = QRect();
        box.update();
        return;
    }
    QRect dest, src;
    previewRects(bitmap->width, bitmap->height, dest, src);
    painter.drawImage(dest, imageOver(*bitmap), src);
    // The rectangles are kept with the box, so they tell which part of the bitmap its Picture
    // shows; the cleared box above has empty ones.
    box.DestRect = dest;
    box.SourceRect = src;
    box.update();
}

void TFilterForm::BoxMouseDown(QMouseEvent* event)
{
    // The full view shows the whole picture, so there is nothing to scroll: the cursor is reset
    // and no drag begins.
    if (fullView()) {
        QApplication::restoreOverrideCursor();
        unsetCursor();
        return;
    }
    Dragging = true;
    LastPointer = event->position().toPoint();
    setCursor(Qt::OpenHandCursor);
}

void TFilterForm::scrollBy(const QPoint& pointer)
{
    if (!source_)
        return;
    // The picture follows the pointer: moving from x = 100 to 90 raises the offset by 10 and shows
    // pixels further right. The offset is held between 0 and the source size less the box size, so
    // the 1:1 view never reads outside the bitmap; a side smaller than the box stays at 0.
    QPoint offset = ScrollOffset + (LastPointer - pointer);
    offset.setX(std::clamp(offset.x(), 0, std::max(0, source_->width - BoxWidth)));
    offset.setY(std::clamp(offset.y(), 0, std::max(0, source_->height - BoxHeight)));
    ScrollOffset = offset;
    // The offset already includes this step, so the next one must be measured from here, or the
    // same distance would be added again.
    LastPointer = pointer;
    PaintBefore();
    PaintAfter(false);
}

void TFilterForm::BoxMouseMove(QMouseEvent* event)
{
    if (Dragging && (event->buttons() & Qt::LeftButton))
        scrollBy(event->position().toPoint());
}

void TFilterForm::BoxMouseUp(QMouseEvent* event)
{
    if (!Dragging)
        return;
    // The last stretch since the previous move is applied before the drag ends, so the picture
    // stops where the pointer was released.
    scrollBy(event->position().toPoint());
    Dragging = false;
    unsetCursor();
}

// Creates the dialog for one call and returns true only after OK; in that case the new settings
// are already in the record. A given exec replaces the modal loop, and its return value is
// ignored: what counts is the ModalResult set by the OK or Cancel handler.
bool RunFilterDialog(QWidget* owner, int kind, FilterParams& record, const std::function<int(QDialog&)>& exec)
{
    TFilterForm form(owner);
    form.InitFilter(kind, &record);
    if (exec)
        exec(form);
    else
        form.exec();
    return form.ModalResult == TFilterForm::mrOK;
}
