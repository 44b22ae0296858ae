// The edit panel's path-text button: with a path selected it lays a new
// text along the path, or opens the text the path carries for editing with
// its first line selected, so that typing replaces it.
#include "vectortool/VectorForm.h"

#include "vector/WordList.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QLayout>
#include <QToolButton>

namespace {

// DrawClick takes a tool button, so this indexes ToolButtons and has to stay in step with that
// array.
constexpr int TextEditToolTag = 7;
constexpr int PathTextCaption = 160;
constexpr int PathTextEditHint = 104;

} // namespace

void TVectorForm::buildPathTextEdit()
{
    sbCurveTextEdit = new QToolButton(EditPanel);
    sbCurveTextEdit->setObjectName(QStringLiteral("sbCurveTextEdit"));
    sbCurveTextEdit->setText(Strings.GetString(PathTextCaption));
    sbCurveTextEdit->setToolTip(Strings.GetString(PathTextEditHint));
    EditPanel->layout()->addWidget(sbCurveTextEdit);
    connect(sbCurveTextEdit, &QToolButton::clicked, this, [this] { sbCurveTextEditClick(); });
}

// The result holds indexes into VectorObjects: { i, -1 } is a path to lay a new text on, { -1, i }
// a text to open, and { -1, -1 } leaves the click without effect. Both loops run from the end of
// the list, so the last matching object wins.
std::pair<int, int> TVectorForm::curveTextEditTarget() const
{
    if (!form_)
        return { -1, -1 };
    const TVecList& list = form_->VectorObjects();
    const int32_t key = TVecDraw::LayerKeyOf(*form_);
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const TVecData& o = *list[size_t(i)];
        if (!o.IsOnLayer(key) || !o.Selected || !o.IsCurve() || !o.Children.empty() || o.Count < 1)
            continue;
        if (!o.PathOwner)
            return { i, -1 };
        // The last selected path decides alone. If its PathOwner is set, a free path earlier in
        // the list is not looked for, and the second loop searches for the text instead.
        break;
    }
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const TVecData& o = *list[size_t(i)];
        if (o.IsOnLayer(key) && o.Kind == VecPathText && o.Words && o.Words->Path && o.Words->Path->Selected
            && !o.Words->OwnedPath)
            return { -1, i };
    }
    return { -1, -1 };
}

void TVectorForm::sbCurveTextEditClick()
{
    if (!form_ || !VecDraw || MirrorEditing())
        return;
    const auto [path, text] = curveTextEditTarget();
    if (path >= 0) {
        endTextEdit();
        CreatePathText(path);
        updateCurveTextButton();
        return;
    }
    if (text < 0)
        return;
    // The tool is switched and the editor bound before the edit begins; syncEditMode then follows
    // the state that BeginPathTextEdit has set up.
    DrawClick(ToolButtons[TextEditToolTag]);
    bindTextEditor();
    VecDraw->Text.BeginPathTextEdit(text);
    takeTextAntialiasBox();
    giveKeysToCanvas();
    syncEditMode();
    caretPhase_ = 0;
    UpdateUndoButtons();
    repaintView();
}
