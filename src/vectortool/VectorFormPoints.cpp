// The point tools, the popup's Join and Average, and the cutting panel of
// the vector tool window.
#include "vectortool/VectorForm.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "vector/VecCutter.h"
#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"
#include "vectortool/VectorPopupMenu.h"
#include "viewer/MainImage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace {

// Entries of the engine's messages.
constexpr int JoinRefused = 0;
// Shown when AverageSelectedPoints returns false.
constexpr int AverageRefused = 1;
constexpr int NeedTwoClosedPaths = 7;
constexpr int TooFewCrossings = 8;

} // namespace

// Wires the point tool buttons, the cutting panel and the popup's Join and Average. The tool
// buttons, EditPanel with its layout, and VectorPopupMenu have to exist already, because they are
// connected to or dereferenced here.
void TVectorForm::buildPointControls()
{
    // engineMessage looks its texts up in this table by index, so it is loaded before a handler
    // can ask for one.
    EngineStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("VecDraw"));
    for (int tag : { DirectSelectTool, ConvertDirectionTool, PointAddTool, PointDeleteTool, KnifeTool, PointLassoTool })
        connect(ToolButtons[tag], &QToolButton::clicked, this, [this, tag] { PointToolClick(tag); });
    pointMode_.Changed = [this](bool modified) { objectsChanged(modified); };

    connect(ToolButtons[CuttingTag], &QToolButton::clicked, this, &TVectorForm::sbCuttingClick);
    CuttingPanel = new QWidget(EditPanel);
    CuttingPanel->setObjectName(QStringLiteral("CuttingPanel"));
    auto* row = new QHBoxLayout(CuttingPanel);
    row->setContentsMargins(0, 0, 0, 0);
    // The position in this list is the button's tag. It picks the caption, the tooltip (strings
    // 132 to 135) and, in CuttingObjectsClick, the TCutCode, so the order here, in captions and in
    // that enum must stay the same.
    const std::pair<QPushButton**, const char*> buttons[] = { { &sbMerge, "sbMerge" },
        { &sbCutBottom, "sbCutBottom" }, { &sbCutFront, "sbCutFront" },
        { &sbMakeIntersection, "sbMakeIntersection" } };
    const char* captions[] = { "Merge", "Cut Bottom", "Cut Front", "Make Intersection" };
    int tag = 0;
    for (const auto& [button, name] : buttons) {
        *button = new QPushButton(tr(captions[tag]), CuttingPanel);
        (*button)->setObjectName(QLatin1String(name));
        (*button)->setToolTip(Strings.GetString(132 + tag));
        row->addWidget(*button);
        // The tag is captured by value because the counter moves on and is gone once this function
        // returns.
        connect(*button, &QPushButton::clicked, this, [this, tag] { CuttingObjectsClick(tag); });
        ++tag;
    }
    EditPanel->layout()->addWidget(CuttingPanel);
    buildSprayPanel();

    connect(VectorPopupMenu->PopupJoin, &QAction::triggered, this, &TVectorForm::PopupJoinClick);
    // Horizontal and vertical flag for each Average item: the first item averages horizontally,
    // the second vertically, the third both ways. The order has to match AverageItems.
    const std::pair<bool, bool> axes[] = { { true, false }, { false, true }, { true, true } };
    for (size_t i = 0; i < std::size(axes); ++i)
        connect(VectorPopupMenu->AverageItems[i], &QAction::triggered, this,
            [this, axis = axes[i]] { PopupAverageClick(axis.first, axis.second); });
}

// The range test works only while the point tools' values lie together, with DirectSelectTool
// lowest and PointLassoTool highest. A new point tool has to go between them.
bool TVectorForm::pointTool() const
{
    return ToolMode == 3 && VectorToolType >= DirectSelectTool && VectorToolType <= PointLassoTool;
}

void TVectorForm::engineMessage(int index)
{
    TMessageRequest request;
    request.Kind = mtInformation;
    request.PlainBox = true;
    request.Caption = QStringLiteral("Information");
    request.Text = EngineStrings.GetString(index);
    RunMessageDialog(request);
}

void TVectorForm::errorMessage(const QString& text)
{
    TMessageRequest request;
    request.Kind = mtError;
    request.PlainBox = true;
    request.Caption = QStringLiteral("Error");
    request.Text = text;
    RunMessageDialog(request);
}

// The point mode is cancelled before pressTool changes the tool, so nothing it had under way
// carries over into the new one.
void TVectorForm::PointToolClick(int tag)
{
    pointMode_.Cancel();
    pressTool(tag, 3);
}

void TVectorForm::sbCuttingClick()
{
    pressTool(CuttingTag, 2);
}

// Runs the cut whose TCutCode equals the button's tag on the selected objects. Without a form or a
// selection it does nothing.
void TVectorForm::CuttingObjectsClick(int tag)
{
    if (!form_ || !form_->VectorState.HasSelection)
        return;
    // Without VecDraw the cutter is given a null undo.
    TVecCutter cutter(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_), VecDraw ? &VecDraw->UndoOf(*form_) : nullptr);
    switch (cutter.CutObjects(TCutCode(tag))) {
    // This result leaves at once, with no refresh. The other results, including the two that show
    // a message, go on to refresh the selection state and report a change.
    case TCutResult::NeedTwoClosedPaths:
        engineMessage(NeedTwoClosedPaths);
        return;
    case TCutResult::TooFewCrossings:
        engineMessage(TooFewCrossings);
        break;
    case TCutResult::Failed:
        // The crossings could not be worked into both outlines.
        engineMessage(TooFewCrossings);
        break;
    case TCutResult::Done:
        break;
    }
    // The selection state is rebuilt from the objects first, so that it is up to date when
    // objectsChanged runs.
    RefreshSelectionState(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_), form_->VectorState);
    objectsChanged();
}

void TVectorForm::PopupJoinClick()
{
    if (!form_)
        return;
    // A refused join ends with the message; neither the selection state nor the view is touched.
    if (!TVectorPointMode::EditorOf(*form_).JoinEndPoints()) {
        engineMessage(JoinRefused);
        return;
    }
    RefreshSelectionState(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_), form_->VectorState);
    objectsChanged();
}

// The flags come from the axes table in buildPointControls. A refusal shows its message and
// reports no change.
void TVectorForm::PopupAverageClick(bool horizontal, bool vertical)
{
    if (!form_)
        return;
    if (!TVectorPointMode::EditorOf(*form_).AverageSelectedPoints(horizontal, vertical)) {
        engineMessage(AverageRefused);
        return;
    }
    objectsChanged();
}
