/*
 * Builds the stitch window and keeps its controls and Settings in step. InitForm reads the
 * settings and fills the controls with loading_ set, so that the handlers fired by the filling do
 * not write back. Later changes go from the handlers into Settings, and CloseTool stores them. A
 * line's kind selects which of its pairs the dot and gap boxes edit, so StitchComboChange sets the
 * kind before UpdateLineControls refills the boxes.
 */
#include "effects/Stitch_F.h"

#include "effects/EffectCanvas.h"
#include "effects/EffectControls.h"
#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "tools/MainMenu.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

// Set at the end of the constructor. The destructor clears it only while it still points to the
// dying window, so a newer window keeps its entry.
TStitchForm* StitchForm = nullptr;

namespace {

// These index the window's own Strings table, while the values of the next enum index
// CommonStrings; the two sets cannot be exchanged.
enum StitchText { TxtStitchSpace = 0, TxtStitchDrawType = 1, TxtStitchDrawFirst = 2, TxtStitchDot = 4, TxtStitchLine = 6 };
enum StitchCommonText { CmnStitchLine = 28, CmnStitchCurve = 47, CmnStitchBar = 31, CmnStitchDash = 41,
    CmnStitchDashGap = 42, CmnStitchGap = 55 };
constexpr int StitchKeyX = 0x58;

// The picture of a stitch kind: a dash pattern along a line.
QIcon stitchKindPicture(int kind)
{
    QPixmap pixmap(70, 12);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    QPen pen(Qt::black, 2);
    // Entries count in pen widths, so with the 2 pixel pen { 3, 1 } means lengths of 6 and 2.
    static const QList<qreal> patterns[] = { { 3, 1 }, { 3, 3 }, { 1, 3 }, { 4, 1, 1, 1 } };
    // The table has four rows; kinds 4 and 5 keep the solid pen for their slanted strokes.
    if (kind < 4)
        pen.setDashPattern(patterns[kind]);
    p.setPen(pen);
    if (kind == 4) {
        // Twelve strokes at x = 2, 8 and so on to 68, falling to the right; kind 5 draws them
        // rising instead.
        for (int x = 2; x < 70; x += 6)
            p.drawLine(x, 2, x + 3, 10);
    } else if (kind == 5) {
        for (int x = 2; x < 70; x += 6)
            p.drawLine(x, 10, x + 3, 2);
    } else {
        p.drawLine(0, 6, 70, 6);
    }
    return QIcon(pixmap);
}

} // namespace

TStitchForm::TStitchForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("StitchForm"));
    setWindowFlags(Qt::Tool);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Stitch"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        gbLine[size_t(i)] = new QGroupBox(Strings.GetString(TxtStitchLine) + n, this);
        gbLine[size_t(i)]->setObjectName(QStringLiteral("gbLine") + n);
        auto* box = new QHBoxLayout(gbLine[size_t(i)]);
        auto* combo = new QComboBox(gbLine[size_t(i)]);
        combo->setObjectName(QStringLiteral("StitchCombo") + n);
        combo->setIconSize(QSize(70, 12));
        combo->setMaxVisibleItems(5);
        // The item's position is the kind number that StitchComboChange stores, so the items must
        // stay in kind order.
        for (int k = 0; k < TStitchLine::KindCount; ++k)
            combo->addItem(stitchKindPicture(k), QString());
        StitchCombo[size_t(i)] = combo;
        auto* panel = new QFrame(gbLine[size_t(i)]);
        panel->setObjectName(QStringLiteral("DotGapPanel") + n);
        auto* pl = new QHBoxLayout(panel);
        pl->setContentsMargins(0, 0, 0, 0);
        ImageDot[size_t(i)] = new QLabel(QStringLiteral("\u25AC"), panel);
        ImageDot[size_t(i)]->setObjectName(QStringLiteral("ImageDot") + n);
        ImageGap[size_t(i)] = new QLabel(QStringLiteral("\u2423"), panel);
        ImageGap[size_t(i)]->setObjectName(QStringLiteral("ImageGap") + n);
        seDot[size_t(i)] = MakeEffectSpin(panel, "seDot", 3);
        seDot[size_t(i)]->setObjectName(QStringLiteral("seDot") + n);
        seGap[size_t(i)] = MakeEffectSpin(panel, "seGap", 1);
        seGap[size_t(i)]->setObjectName(QStringLiteral("seGap") + n);
        pl->addWidget(ImageDot[size_t(i)]);
        pl->addWidget(seDot[size_t(i)]);
        pl->addWidget(ImageGap[size_t(i)]);
        pl->addWidget(seGap[size_t(i)]);
        DotGapPanel[size_t(i)] = panel;
        box->addWidget(combo);
        box->addWidget(panel);
        root->addWidget(gbLine[size_t(i)]);
        // A space lies between two neighbouring lines, so three lines need two of them.
        if (i < 2) {
            auto* row = new QHBoxLayout;
            // A reference to the member pointer, so that the assignment below fills Image7 or
            // Image8 and not a local copy.
            QLabel*& icon = i == 0 ? Image7 : Image8;
            icon = new QLabel(QStringLiteral("\u2195"), this);
            icon->setObjectName(i == 0 ? QStringLiteral("Image7") : QStringLiteral("Image8"));
            icon->setToolTip(Strings.GetString(TxtStitchSpace) + QStringLiteral(" %1 (0 - 99)").arg(i + 1));
            QSpinBox*& space = i == 0 ? seSpace1 : seSpace2;
            space = MakeEffectSpin(this, i == 0 ? "seSpace1" : "seSpace2", 2);
            row->addWidget(icon);
            row->addWidget(space);
            root->addLayout(row);
        }
        ImageDot[size_t(i)]->setToolTip(Strings.GetString(TxtStitchDot));
        ImageGap[size_t(i)]->setToolTip(CommonStrings.GetString(CmnStitchGap));
    }
    GroupBox1 = new QGroupBox(Strings.GetString(TxtStitchDrawType), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* types = new QHBoxLayout(GroupBox1);
    rzcbDrawtype1 = new QComboBox(GroupBox1);
    rzcbDrawtype1->setObjectName(QStringLiteral("rzcbDrawtype1"));
    rzcbDrawtype1->addItems({ Strings.GetString(TxtStitchDrawFirst), Strings.GetString(TxtStitchDrawFirst + 1) });
    rzcbDrawtype2 = new QComboBox(GroupBox1);
    rzcbDrawtype2->setObjectName(QStringLiteral("rzcbDrawtype2"));
    rzcbDrawtype2->addItems({ CommonStrings.GetString(CmnStitchLine), CommonStrings.GetString(CmnStitchCurve) });
    types->addWidget(rzcbDrawtype1);
    types->addWidget(rzcbDrawtype2);
    root->addWidget(GroupBox1);
    ApplyProgramFont(this);
    resize(ClientWidth, ClientHeight);

    // Connected once the controls exist and are filled. Adding the first item moves a combo box
    // from index -1 to 0, which would otherwise call StitchComboChange while the line's panel
    // pointer is still null.
    for (int i = 0; i < 3; ++i) {
        connect(StitchCombo[size_t(i)], &QComboBox::currentIndexChanged, this, [this, i] { StitchComboChange(i); });
        QSpinBox* dot = seDot[size_t(i)];
        QSpinBox* gap = seGap[size_t(i)];
        connect(dot, &QSpinBox::valueChanged, this, [this, dot] { seDotGapChange(dot); });
        connect(gap, &QSpinBox::valueChanged, this, [this, gap] { seDotGapChange(gap); });
    }
    connect(seSpace1, &QSpinBox::valueChanged, this, [this] { seSpaceChange(seSpace1); });
    connect(seSpace2, &QSpinBox::valueChanged, this, [this] { seSpaceChange(seSpace2); });
    connect(rzcbDrawtype1, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_)
            Settings.DrawTypeFirst = i;
    });
    connect(rzcbDrawtype2, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_)
            Settings.DrawTypeSecond = i;
    });
    StitchForm = this;
}

TStitchForm::~TStitchForm()
{
    // CloseTool releases the pen as well; this covers a window destroyed without going through it.
    ReleaseCanvasPen(tiStitch);
    if (StitchForm == this)
        StitchForm = nullptr;
}

void TStitchForm::InitForm(int)
{
    KeepCanvasPen(tiStitch);
    ReadIni();
    // Without this, setting the first dot box would run seDotGapChange and write to Settings while
    // the other controls still show old values.
    loading_ = true;
    ShowKinds();
    showValues();
    loading_ = false;
    // Until this is set CloseTool writes nothing, so a window that was created but never opened
    // does not replace the stored settings with defaults.
    opened_ = true;
}

void TStitchForm::showValues()
{
    for (int i = 0; i < 3; ++i) {
        const TStitchLine& line = Settings.Line[size_t(i)];
        // Hidden boxes are filled too: a line of kind 4 or 5 passes the zeros of its unused pair.
        seDot[size_t(i)]->setValue(line.Current().Dot);
        seGap[size_t(i)]->setValue(line.Current().Gap);
    }
    seSpace1->setValue(Settings.SpaceFirst);
    seSpace2->setValue(Settings.SpaceSecond);
    rzcbDrawtype1->setCurrentIndex(Settings.DrawTypeFirst);
    rzcbDrawtype2->setCurrentIndex(Settings.DrawTypeSecond);
}

bool TStitchForm::CloseTool(bool)
{
    if (opened_)
        WriteIni();
    ReleaseCanvasPen(tiStitch);
    RefreshImage();
    // The tool agrees to close in every case; the forced argument makes no difference.
    return true;
}

void TStitchForm::ReadIni()
{
    // Replaces Settings as a whole, so changes not yet written are dropped.
    Settings = ReadStitchSettings(StitchSettingsFile());
}

void TStitchForm::WriteIni()
{
    WriteStitchSettings(StitchSettingsFile(), Settings);
}

void TStitchForm::ShowKinds()
{
    for (int i = 0; i < 3; ++i) {
        // StitchComboChange does not test loading_, so its signal has to be blocked here.
        const QSignalBlocker block(StitchCombo[size_t(i)]);
        StitchCombo[size_t(i)]->setCurrentIndex(Settings.Line[size_t(i)].kind);
    }
    // The blocked combo boxes did not update their panels, so each line is brought up to date by
    // hand.
    for (int i = 0; i < 3; ++i)
        UpdateLineControls(i);
}

void TStitchForm::UpdateLineControls(int line)
{
    const TStitchLine& l = Settings.Line[size_t(line)];
    const size_t n = size_t(line);
    struct Hints {
        int dot;
        bool dotCommon;
        int gap;
    };
    // Indexed by kind, 0 to 3. The flag names the table of the dot text, as one number means
    // different texts in Strings and CommonStrings; the gap text comes from CommonStrings for all
    // four.
    static const Hints hints[4] = { { TxtStitchDot, false, CmnStitchGap }, { CmnStitchDash, true, CmnStitchDashGap },
        { CmnStitchBar, true, CmnStitchGap }, { CmnStitchBar, true, CmnStitchGap } };
    if (l.kind >= 4 && l.kind <= 5) {
        DotGapPanel[n]->setVisible(false);
        return;
    }
    // Keeps the index into hints within its four rows; for such a kind the panel stays as it was.
    if (l.kind < 0 || l.kind > 5)
        return;
    const Hints& h = hints[l.kind];
    ImageDot[n]->setToolTip(h.dotCommon ? CommonStrings.GetString(h.dot) : Strings.GetString(h.dot));
    ImageGap[n]->setToolTip(CommonStrings.GetString(h.gap));
    DotGapPanel[n]->setVisible(true);
    // The former state is restored, not simply cleared: InitForm gets here through ShowKinds with
    // loading_ already set, and clearing it would let the following showValues fire the handlers.
    const bool was = loading_;
    loading_ = true;
    seDot[n]->setValue(l.Current().Dot);
    seGap[n]->setValue(l.Current().Gap);
    loading_ = was;
}

void TStitchForm::RefreshImage()
{
    RepaintCanvasView();
}

// Each kind keeps its own pair while the window is open, so going from kind 0 to 1 and back shows
// the edited values of kind 0 again.
void TStitchForm::StitchComboChange(int line)
{
    RefreshImage();
    const int index = StitchCombo[size_t(line)]->currentIndex();
    // An index of -1, no selection, leaves the line's kind unchanged.
    if (index >= 0 && index < TStitchLine::KindCount)
        Settings.Line[size_t(line)].kind = index;
    UpdateLineControls(line);
}

// One handler serves all six boxes and finds the line by comparing the box with each line's dot
// and gap box. Nothing is stored when HoldSpinInRange returns false.
void TStitchForm::seDotGapChange(QSpinBox* edit)
{
    if (loading_ || !HoldSpinInRange(edit, StitchValueLow, StitchValueHigh))
        return;
    for (int i = 0; i < 3; ++i) {
        TStitchLine& line = Settings.Line[size_t(i)];
        // The boxes of such a line are hidden and its pair is unused, so no value is stored there.
        if (line.kind >= TStitchLine::PairedKinds)
            continue;
        if (edit == seDot[size_t(i)])
            line.Current().Dot = edit->value();
        else if (edit == seGap[size_t(i)])
            line.Current().Gap = edit->value();
        else
            continue;
        // Reached only for the line that owns the box, so one change repaints once.
        RefreshImage();
    }
}

void TStitchForm::seSpaceChange(QSpinBox* edit)
{
    // A space may be 0, whereas dots and gaps start at 1, hence the separate limits.
    if (loading_ || !HoldSpinInRange(edit, StitchSpaceLow, StitchSpaceHigh))
        return;
    (edit == seSpace1 ? Settings.SpaceFirst : Settings.SpaceSecond) = edit->value();
    RefreshImage();
}

void TStitchForm::MainImageKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == StitchKeyX)
        RefreshImage();
}

void TStitchForm::closeEvent(QCloseEvent* event)
{
    // An accepted event would let Qt hide the window at once. The close is posted to the main menu
    // instead, and only while this window is the registered form of the tool.
    event->ignore();
    if (MainMenuForm && ToolFormOf(tiStitch) == this)
        MainMenuForm->PostCloseActiveTool();
}
