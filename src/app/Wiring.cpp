#include "app/Wiring.h"

#include "app/PaletteToolWiring.h"

#include "app/ToolWiring.h"
#include "colour/controls/DIB256Palette.h"
#include "foundation/Tablet.h"
#include "palette/PaletteForm.h"
#include "pens/PenDocumentLink.h"
#include "pens/PenManager.h"
#include "tools/LumActionManager.h"
#include "viewer/FrameTools.h"
#include "viewer/FullView.h"
#include "viewer/Layer_f.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"

#include <QScreen>

namespace {

// The shortcut set as the frame sees it. Until the tool palette takes the
// dispatch over, a fired action runs the frame's own commands.
class TShortcutSet : public IFrameShortcuts {
public:
    explicit TShortcutSet(TMainForm& frame) : manager_(&frame)
    {
        LumActionManager = &manager_;
        manager_.ExecuteShortcutAction = [](TLumAction& action) {
            if (MainForm)
                MainForm->ExecuteShortcut(action.Category, action.Caption);
        };
        manager_.LoadStartupSet();
    }
    ~TShortcutSet() override
    {
        if (LumActionManager == &manager_)
            LumActionManager = nullptr;
    }
    void SetActive(bool active) override { manager_.SetActive(active); }
    void SetEnabled(bool enabled) override { manager_.SetEnabled(enabled); }

private:
    TLumActionManager manager_;
};

// A floating tool window of the frame at the frame's right edge, from top.
void placeAtRight(QWidget& window, const TMainForm& frame, int top)
{
    const QRect area = frame.geometry();
    window.move(area.right() - window.frameGeometry().width() - 8, area.top() + top);
}

QWidget* makePenWindow(TMainForm& frame)
{
    auto* pen = new TPenManagerForm(&frame, Tablet);
    placeAtRight(*pen, frame, 60);
    // The canvas strokes with this window's pen; the window works on the
    // active design. The link goes with the window.
    LinkPenWindowAndDocuments(pen);
    QObject::connect(pen, &QObject::destroyed, [] { UnlinkPenWindowAndDocuments(); });
    return pen;
}

QWidget* makePaletteWindow(TMainForm& frame)
{
    auto* palette = new TPaletteForm(&frame);
    palette->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    palette->resize(palette->DIB256Palette->sizeHint().expandedTo(QSize(208, 208)));
    PaletteForm = palette;
    const int penBottom = PenManagerForm ? PenManagerForm->frameGeometry().bottom() - frame.geometry().top() : 60;
    placeAtRight(*palette, frame, penBottom + 12);
    return palette;
}

} // namespace

void WireProgram()
{
    InstallDocumentHosts();
    FrameTools.ActionManager = [](TMainForm& frame) -> std::unique_ptr<IFrameShortcuts> {
        return std::make_unique<TShortcutSet>(frame);
    };
    FrameTools.FullViewForm = [](TMainForm& frame) -> QWidget* { return new TFullViewForm(&frame); };
    FrameTools.LayerForm = [](TMainForm& frame) -> QWidget* { return new TLayerForm(&frame); };
    FrameTools.PenManagerForm = makePenWindow;
    FrameTools.PaletteForm = makePaletteWindow;
    FrameTools.ClearColourSpread = [] {
        if (!PenManagerForm)
            return;
        PenManagerForm->ColorSpread = 0;
        PenManagerForm->ColorSelectMode = 0;
        PenManagerForm->SpreadMade = 0;
    };
    WireToolPalette();
    WirePaletteTools();
}
