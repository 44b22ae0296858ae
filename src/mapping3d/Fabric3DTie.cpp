// The fabric window's tie mode, where one row of editors sets every checked
// group at once, and the size edits in the canvas's measuring unit.
#include "mapping3d/Fabric3D_F.h"

#include "foundation/EditConventions.h"
#include "mapping3d/Mapping3DGlyphs.h"
#include "mapping3d/Menu3D_F.h"
#include "viewer/MainImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// These values are compared with the canvas's UnitType: 0 shows sizes in plain pixels, 1 in
// inches, 2 in centimetres.
constexpr int UnitDot = 0, UnitInch = 1, UnitCm = 2;
constexpr double InchPerCm = 0.3937007874015748;
constexpr int TieModelSize = 33; // the model-size caption, as in the rows
constexpr int TieCaption = 40, TieHint = 41;

} // namespace

// ---- sizes in the canvas unit ---------------------------------------------------------

QString TFabric3DForm::UnitText(int32_t pixels, int unit, int dpi)
{
    // A resolution below 1 cannot be divided by, so the size is then shown as plain pixels
    // whatever the unit.
    if (unit == UnitDot || dpi < 1)
        return QString::number(pixels);
    // At 150 dpi, 300 pixels give 300 / 150 = 2.00 inches or 300 * 2.54 / 150 = 5.08 centimetres.
    const double value = unit == UnitCm ? pixels * 2.54 / dpi : double(pixels) / dpi;
    return QString::number(value, 'f', 2);
}

// Turns typed text back into pixels, the reverse of UnitText. Text that is no number gives 0,
// which the size modes treat as a size not set. The number is read with a decimal point whatever
// the system language, so "2,5" also gives 0.
int32_t TFabric3DForm::UnitPixels(const QString& text, int unit, int dpi)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    double pixels = value;
    // With a resolution below 1 neither branch applies and the number counts as pixels, which
    // matches what UnitText shows in that case.
    if (unit == UnitCm && dpi >= 1)
        pixels = dpi * value * InchPerCm;
    else if (unit == UnitInch && dpi >= 1)
        pixels = dpi * value;
    // Fractions are cut off, not rounded: 1.255 inches at 150 dpi is 188.25 and becomes 188
    // pixels.
    pixels = std::trunc(pixels);
    // A size beyond any canvas counts as not set.
    return pixels >= -2147483647.0 && pixels <= 2147483647.0 ? int32_t(pixels) : 0;
}

// Unit and resolution are read from the canvas on each call, so a text follows a change of either
// once it is set again. Without a canvas the pixels are shown as they are.
QString TFabric3DForm::SizeText(int32_t pixels) const
{
    const TMainImageForm* c = tool_ ? tool_->Canvas() : nullptr;
    return c ? UnitText(pixels, c->UnitType, c->CanvasSize.DPI) : QString::number(pixels);
}

// Must use the same unit and the same no-canvas fallback as SizeText, or a value shown in an edit
// would be read back as another size.
int32_t TFabric3DForm::SizePixels(const QString& text) const
{
    const TMainImageForm* c = tool_ ? tool_->Canvas() : nullptr;
    return c ? UnitPixels(text, c->UnitType, c->CanvasSize.DPI) : UnitPixels(text, UnitDot, 0);
}

// ---- tie mode -------------------------------------------------------------------------

QWidget* TFabric3DForm::buildTiePanel(QWidget* page)
{
    // The box belongs to the page through Qt's parent link, and the caller only has to place it in
    // a layout.
    auto* box = new QWidget(page);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    sbTie = new QToolButton(box);
    sbTie->setObjectName(QStringLiteral("sbTie"));
    sbTie->setText(StringTable.GetString(TieCaption));
    sbTie->setToolTip(StringTable.GetString(TieHint));
    sbTie->setCheckable(true);
    SetMapping3DGlyph(sbTie);
    // The clicked signal comes after the button has toggled, so TieMode already gives the new
    // state in the handler.
    connect(sbTie, &QToolButton::clicked, this, [this] { sbTieClick(); });
    top->addWidget(sbTie);
    rzcgTie = new QWidget(box);
    rzcgTie->setObjectName(QStringLiteral("rzcgTie"));
    auto* checks = new QHBoxLayout(rzcgTie);
    checks->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < SlotCount; ++k) {
        // Captions count from 1 and the array from 0: the box marked 3 stands for slot 2.
        rzcgTieItem[size_t(k)] = new QCheckBox(QString::number(k + 1), rzcgTie);
        rzcgTieItem[size_t(k)]->setObjectName(QStringLiteral("rzcgTie%1").arg(k + 1));
        checks->addWidget(rzcgTieItem[size_t(k)]);
    }
    top->addWidget(rzcgTie);
    top->addStretch();
    layout->addLayout(top);

    pnTie = new QWidget(box);
    pnTie->setObjectName(QStringLiteral("pnTie"));
    auto* row = new QHBoxLayout(pnTie);
    row->setContentsMargins(0, 0, 0, 0);
    cbFabricTie = new QComboBox(pnTie);
    cbFabricTie->setObjectName(QStringLiteral("cbFabricTie"));
    cbFabricTie->addItem(QStringLiteral("None"));
    for (char letter = 'A'; letter <= 'H'; ++letter)
        cbFabricTie->addItem(QString(QChar(letter)));
    // The activated signal comes only from a choice by the user, so the reset to index 0 in
    // ArrangeTiePanel does not assign "None" to the groups.
    connect(cbFabricTie, &QComboBox::activated, this, [this] { ComboBoxChange(-1); });
    row->addWidget(cbFabricTie);
    auto edit = [](QWidget* parent, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(56);
        SelectTextOnClick(e);
        return e;
    };
    // The ratio panel and the size panel take turns: ArrangeTiePanel shows one of them, chosen by
    // the size mode.
    pnRatio2 = new QWidget(pnTie);
    pnRatio2->setObjectName(QStringLiteral("pnRatio2"));
    auto* ratios = new QHBoxLayout(pnRatio2);
    ratios->setContentsMargins(0, 0, 0, 0);
    eRatioXTie = edit(pnRatio2, "eRatioXTie");
    eRatioYTie = edit(pnRatio2, "eRatioYTie");
    eSmRatioTie = edit(pnRatio2, "eSmRatioTie");
    for (QLineEdit* e : { eRatioXTie, eRatioYTie, eSmRatioTie })
        ratios->addWidget(e);
    applyAsTyped(eRatioXTie, [this](bool finished) { RatioChange(eRatioXTie, -1, true, finished); });
    applyAsTyped(eRatioYTie, [this](bool finished) { RatioChange(eRatioYTie, -1, false, finished); });
    applyAsTyped(eSmRatioTie, [this](bool finished) { ShadowChange(eSmRatioTie, -1, finished); });
    pnSize2 = new QWidget(pnTie);
    pnSize2->setObjectName(QStringLiteral("pnSize2"));
    auto* sizes = new QHBoxLayout(pnSize2);
    sizes->setContentsMargins(0, 0, 0, 0);
    lbModelSizeTie = new QLabel(StringTable.GetString(TieModelSize), pnSize2);
    lbModelSizeTie->setObjectName(QStringLiteral("lbModelSizeTie"));
    ImageEditTie = edit(pnSize2, "ImageEditTie");
    PatternEditTie = edit(pnSize2, "PatternEditTie");
    sizes->addWidget(lbModelSizeTie);
    sizes->addWidget(ImageEditTie);
    sizes->addWidget(PatternEditTie);
    applyAsTyped(ImageEditTie, [this](bool finished) { ImageEditChange(ImageEditTie, finished); });
    applyAsTyped(PatternEditTie, [this](bool finished) { PatternEditChange(PatternEditTie, -1, finished); });
    seAveTie = new QSpinBox(pnTie);
    seAveTie->setObjectName(QStringLiteral("seAveTie"));
    seAveTie->setRange(3, 11);
    seAveTie->setEnabled(false);
    // Unlike the combo box signal, valueChanged also fires when code sets a new value, so code
    // that fills this box has to hold loading_ set.
    connect(seAveTie, &QSpinBox::valueChanged, this, [this] { AverageChange(-1); });
    row->addWidget(pnRatio2);
    row->addWidget(pnSize2);
    row->addWidget(seAveTie);
    row->addStretch();
    layout->addWidget(pnTie);
    rzcgTie->hide();
    pnTie->hide();
    return box;
}

bool TFabric3DForm::TieMode() const
{
    return sbTie && sbTie->isChecked();
}

// Names the slots that an edit writes to. Outside tie mode that is the edit's own slot, or none
// for -1. In tie mode the argument is ignored: with boxes 1 and 3 checked the result is slots 0
// and 2. With no box checked the list is empty and the edit changes no group.
std::vector<int> TFabric3DForm::EditedSlots(int slot) const
{
    if (!TieMode())
        return slot >= 0 ? std::vector<int> { slot } : std::vector<int> {};
    std::vector<int> checked;
    for (int k = 0; k < SlotCount; ++k)
        if (rzcgTieItem[size_t(k)]->isChecked())
            checked.push_back(k);
    return checked;
}

void TFabric3DForm::sbTieClick()
{
    ArrangeTiePanel();
}

void TFabric3DForm::ArrangeTiePanel()
{
    TData3D* d = data();
    const int mode = cbSize->currentIndex();
    // The former state is put back instead of false, because a caller may be filling controls
    // itself.
    const bool was = loading_;
    loading_ = true;
    if (TieMode()) {
        rzcgTie->show();
        pnTie->show();
        pnTie->raise();
        // The tie row starts from fixed defaults, not from the values of a group. They reach the
        // checked groups only when the user edits or picks something, since loading_ stops the
        // spin box from storing its 3.
        cbFabricTie->setCurrentIndex(0);
        eRatioXTie->setText(QStringLiteral("100"));
        eRatioYTie->setText(QStringLiteral("100"));
        eSmRatioTie->setText(QStringLiteral("80"));
        seAveTie->setValue(3);
        PatternEditTie->setText(SizeText(0));
        ImageEditTie->setText(SizeText(d ? d->ModelSize : 0));
        // Mode 0 shows the ratio edits, mode 1 the model and fabric sizes, mode 2 the model size
        // alone.
        pnRatio2->setVisible(mode == 0);
        pnSize2->setVisible(mode != 0);
        lbModelSizeTie->setVisible(mode != 0);
        PatternEditTie->setVisible(mode == 1);
        loading_ = was;
        return;
    }
    lbModelSizeTie->hide();
    // Clearing the checks makes the next tie begin with no group chosen.
    for (QCheckBox* item : rzcgTieItem)
        item->setChecked(false);
    rzcgTie->hide();
    pnTie->hide();
    loading_ = was;
    // Ratios, shadows and sizes set from the tie row went into the data without refreshing the
    // rows, so both calls fill the rows from the data now.
    ShowGroupValues();
    showSizeEdits();
}
