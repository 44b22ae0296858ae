// The document's mirror buttons and the commands a mirror edit cannot take,
// as the selection and the current tool leave them.
#include "vectortool/VectorForm.h"

#include "vectortool/VecDraw.h"
#include "viewer/MainImage.h"

#include <QToolButton>

namespace {

constexpr int TextToolTag = 7;

} // namespace

void TVectorForm::updateMirrorControls()
{
    if (!form_)
        return;
    // A mirror edit keeps no texts and no pattern fills: what would be made
    // meanwhile would be lost when it ends.
    const bool editing = MirrorEditing() || form_->VectorState.MirrorOn;
    setAvailable(ToolButtons[TextToolTag], !editing);
    if (editing) {
        if (sbCurveTextDraw)
            sbCurveTextDraw->setEnabled(false);
        sbPatternFill->setEnabled(false);
        return;
    }
    if (!VecDraw || !form_->sbVertical || !form_->sbHorizontal)
        return;
    // A rich text, a pattern fill or a path with its text in the selection,
    // or the Text Edit tool, keeps a mirror edit from starting.
    const bool textTool = ToolMode == 1 && VectorToolType == TextToolTag;
    const bool blocked = textTool || VecDraw->SelectionBlocksMirrorAxis(form_);
    form_->sbVertical->setEnabled(!blocked);
    form_->sbHorizontal->setEnabled(!blocked);
}
