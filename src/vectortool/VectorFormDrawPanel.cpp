// The drawing pen panel: the width, dash style, typed dash lengths and arrow
// heads of the objects drawn next.
#include "vectortool/VectorForm.h"

#include "vector/VecPathOps.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"
#include "vectortool/PenBoxItems.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The default dash and gap lengths of a style for a width: dash 3w, the
// rest w; dot all w.
std::array<double, 6> defaultDashes(int style, double w)
{
    std::array<double, 6> lengths;
    lengths.fill(w);
    if (style != StyleDot)
        lengths[0] = 3 * w;
    return lengths;
}

} // namespace

void TVectorForm::buildDrawPanel()
{
    auto* grid = new QGridLayout(DrawPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    penRow(DrawPanel, grid, QString(), PenComboBox, PenThickDown, PenThickUp, PenStyleComboBox,
        "PenStyleComboBox", false);
    PenComboBox->setCurrentIndex(WidthOne + 1);
    dashEdits(DrawPanel, grid, 1, eSetD, stSetD, QStringLiteral("eSetD_%1"), QStringLiteral("stSet%1_%2"));
    pnArrow = arrowControls(DrawPanel, QString(), drawArrow_);
    pnArrow->setObjectName(QStringLiteral("pnArrow"));
    grid->addWidget(pnArrow, 4, 0, 1, 4);
    btFirstPoint = new QPushButton(tr("First Point"), DrawPanel);
    btFirstPoint->setObjectName(QStringLiteral("btFirstPoint"));
    btFirstPoint->setEnabled(false);
    grid->addWidget(btFirstPoint, 5, 0, 1, 2);
    buildSizeEntry(grid, 6);
    drawArrow_.Show(DrawArrowCap);
    ShowDrawDashDefaults(DrawPenWidth);

    connect(PenComboBox, &QComboBox::activated, this, &TVectorForm::PenComboBoxCloseUp);
    connect(PenComboBox->lineEdit(), &QLineEdit::textEdited, this, &TVectorForm::PenComboBoxChange);
    connect(btFirstPoint, &QPushButton::clicked, this, &TVectorForm::btFirstPointClick);
    connect(PenThickDown, &QToolButton::clicked, this, [this] { PenThickStep(false); });
    connect(PenThickUp, &QToolButton::clicked, this, [this] { PenThickStep(true); });
    connect(PenStyleComboBox, &QComboBox::activated, this, &TVectorForm::PenStyleComboBoxChange);
    for (int i = 0; i < 6; ++i)
        connect(eSetD[size_t(i)], &QLineEdit::returnPressed, this, [this, i] { eDrawSetKeyDown(i); });
    connect(cbArrowFill, &QCheckBox::clicked, this, [this](bool on) { DrawArrowCap.Fill = on ? 1 : 0; });
    connect(cbArrowBoth, &QCheckBox::clicked, this, [this](bool on) { DrawArrowCap.Both = on ? 1 : 0; });
    connect(rzspCapWidthScale, &QSpinBox::valueChanged, this, [this](int v) { DrawArrowCap.WidthScale = v; });
    connect(rzspCapWidth, &QSpinBox::valueChanged, this, [this](int v) { DrawArrowCap.Width = v; });
    connect(rzspCapHeight, &QSpinBox::valueChanged, this, [this](int v) { DrawArrowCap.Height = v; });
}

void TVectorForm::PenComboBoxChange(const QString& text)
{
    bool ok = false;
    double width = text.toDouble(&ok);
    if (!ok || width <= 0)
        return;
    if (width < 0.0001) {
        width = WidthLeast;
        PenComboBox->setEditText(QStringLiteral("0.001"));
    } else if (width >= WidthMost) {
        width = WidthMost;
        PenComboBox->setEditText(QStringLiteral("1000"));
    }
    DrawPenWidth = width;
}

void TVectorForm::PenComboBoxCloseUp(int index)
{
    const int from = index == WidthSeveral ? WidthOther : index;
    bool ok = false;
    const double width = PenComboBox->itemText(from).toDouble(&ok);
    DrawPenWidth = ok && width > 0 ? width : 2.0;
    PenComboBox->setItemText(WidthOther, QString::number(DrawPenWidth));
    PenComboBox->setCurrentIndex(WidthOther);
    ShowDrawDashDefaults(DrawPenWidth);
    if (form_ && form_->iMainImage)
        form_->iMainImage->setFocus();
}

void TVectorForm::PenThickStep(bool up)
{
    bool ok = false;
    double width = PenComboBox->currentText().toDouble(&ok);
    if (!ok)
        width = DrawPenWidth;
    DrawPenWidth = StepWidthBox(width, up);
    PenComboBox->setItemText(WidthOther, QString::number(DrawPenWidth));
    PenComboBox->setCurrentIndex(WidthOther);
    PenComboBox->setEditText(QString::number(DrawPenWidth));
    ShowDrawDashDefaults(DrawPenWidth);
}

void TVectorForm::PenStyleComboBoxChange(int item)
{
    ArrowBothEnds = 0;
    pnArrow->setVisible(item == StyleArrow);
    if (item == StyleArrow) {
        ArrowOn = 1;
        DrawDashStyle = StyleSolid;
        for (size_t i = 0; i < eSetD.size(); ++i) {
            eSetD[i]->clear();
            eSetD[i]->hide();
            stSetD[i]->hide();
        }
        DrawArrowCap = drawArrow_.Cap();
        return;
    }
    ArrowOn = 0;
    DrawDashStyle = item;
    ShowDrawDashDefaults(DrawPenWidth);
}

void TVectorForm::ShowDrawDashDefaults(double width)
{
    DashBaseWidth = width;
    const int style = PenStyleComboBox->currentIndex();
    const int shown = DashEditsOf(style);
    const std::array<double, 6> lengths = defaultDashes(style, width);
    for (int i = 0; i < 6; ++i) {
        const bool on = i < shown;
        eSetD[size_t(i)]->setText(on ? DashText(lengths[size_t(i)]) : QString());
        eSetD[size_t(i)]->setVisible(on);
        stSetD[size_t(i)]->setVisible(on);
    }
}

void TVectorForm::eDrawSetKeyDown(int at)
{
    int visible = 0;
    for (size_t i = 0; i < eSetD.size(); ++i) {
        if (!eSetD[i]->isVisible())
            continue;
        ++visible;
        double length = 0;
        if (ReadDashLength(eSetD[i]->text(), length)) {
            DrawDashLengths[i] = length;
            eSetD[i]->setText(DashText(length));
        } else {
            eSetD[i]->setText(QStringLiteral("0 pt"));
        }
    }
    if (visible > 0) {
        DrawDashStyle = CustomDash;
        DrawDashCount = visible;
    }
    const size_t next = size_t(at) + 1;
    if (next < eSetD.size() && eSetD[next]->isVisible())
        eSetD[next]->setFocus();
    else if (form_ && form_->iMainImage)
        form_->iMainImage->setFocus();
}

void TVectorForm::applyDrawPen(TVecData& object) const
{
    object.LineWidth = DrawPenWidth;
    object.DashStyle = uint8_t(DrawDashStyle);
    if (DrawDashStyle == CustomDash)
        SetCustomDash(object, DrawDashCount, DrawDashLengths);
    if (ArrowOn) {
        object.SetArrowFlag(0, 1);
        *object.ArrowCap = DrawArrowCap;
        object.SetArrowFlag(1, DrawArrowCap.Both ? 1 : 0);
    }
}

void TVectorForm::btFirstPointClick()
{
    if (!form_)
        return;
    if (!canCloseNewest() || !VecDraw)
        return;
    // A line or curve under way becomes the newest object first.
    if (drawState() != 0)
        finishPath(false);
    TVecList& list = form_->VectorObjects();
    TVecData& newest = *list.back();
    VecDraw->UndoOf(*form_).Record(UndoModify, int32_t(list.size() - 1), &list, 0, true);
    CloseWithSegment(newest);
    newest.Filled = 0;
    objectsChanged();
}

bool TVectorForm::canCloseNewest() const
{
    if (!form_)
        return false;
    if (form_->VectorState.DrawState != 0)
        return (VectorToolType == vtLine || VectorToolType == vtCurve) && stroke_.AnchorCount() >= 2;
    const TVecList& list = form_->VectorObjects();
    if (list.empty())
        return false;
    std::unique_ptr<TVecData> trial = CopyOf(*list.back(), list.back()->LayerKey);
    return CloseWithSegment(*trial);
}
