// The vector clipboard of the tool window: Copy, Cut and Paste of objects
// (the popup's items and Edit > Cut, Copy and Paste of the main window while
// the window is open), and Move, which floats the selection itself.
#include "vectortool/VectorForm.h"

#include "files/DesignDocument.h"
#include "vector/MissingFonts.h"
#include "vector/VecClipboard.h"
#include "vector/VecFloatingCopy.h"
#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"
#include "vectortool/VectorPopupMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <algorithm>

namespace {

// Entry of the engine's messages: what mirror editing cannot take.
constexpr int MsgMirrorPaste = 6;

bool textEditing()
{
    return VecDraw && VecDraw->TextEditing();
}

} // namespace

void TVectorForm::connectClipboard()
{
    link_.Clipboard = [this](int command) {
        if (command == 0 || command == 1)
            CopyToClipboard(command == 0);
        else if (command == 2)
            PasteFromClipboard();
    };
    link_.CanCopy = [this] {
        if (!form_ || textEditing())
            return false;
        const int32_t layer = TVecDraw::LayerKeyOf(*form_);
        const TVecList& list = form_->VectorObjects();
        return std::any_of(list.begin(), list.end(), [layer](const auto& o) { return CopiedToClipboard(*o, layer); });
    };
    // Copy and Move want a selection, Paste objects on the clipboard and
    // none floating. A path carrying a text is neither copied nor moved by
    // the object and point tools.
    connect(VectorPopupMenu, &QMenu::aboutToShow, this, [this] {
        const bool bound = form_ && !textEditing();
        const bool pathText = (ToolMode == 2 || ToolMode == 3) && selectionCarriesPathText();
        const bool selection
            = bound && form_->VectorState.HasSelection && !form_->VectorState.FloatingActive && !pathText;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        const bool objects = data && data->hasFormat(VectorClipboardMime());
        VectorPopupMenu->PopupCopy->setEnabled(selection);
        VectorPopupMenu->PopupCut->setEnabled(selection);
        VectorPopupMenu->PopupPaste->setEnabled(bound && objects && !form_->VectorState.FloatingActive);
    });
    connect(VectorPopupMenu->PopupCopy, &QAction::triggered, this, [this] { CopyToClipboard(false); });
    connect(VectorPopupMenu->PopupCut, &QAction::triggered, this, [this] { CopyToClipboard(true); });
    connect(VectorPopupMenu->PopupPaste, &QAction::triggered, this, [this] { PasteFromClipboard(); });
    btCut->setEnabled(true);
    later_.erase(btCut);
    connect(btCut, &QPushButton::clicked, this, &TVectorForm::btCutClick);
}

void TVectorForm::CopyToClipboard(bool cut)
{
    if (!form_ || textEditing())
        return;
    const TClipboardCopy copy = PackSelectedObjects(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_));
    if (copy.Count == 0)
        return;
    // The objects join what else the clipboard holds (a copied picture
    // stays for the image's Paste).
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* data = new QMimeData;
    if (const QMimeData* held = clipboard->mimeData())
        for (const QString& format : held->formats())
            if (format != VectorClipboardMime())
                data->setData(format, held->data(format));
    data->setData(VectorClipboardMime(), copy.Block);
    clipboard->setMimeData(data);
    if (!cut)
        return;
    // Floating copies are not placed yet: cutting them takes them back. A
    // floating Move is put back first, then its objects go as in any cut.
    const bool moving = FloatingCopyMode == 1 && form_->VectorState.FloatingActive;
    if (DiscardFloating() && !moving)
        return;
    TVecObjectEditor edit = objectMode_.EditorOf(*form_);
    edit.CountSelected();
    edit.DeleteSelected(true);
    objectsChanged();
}

void TVectorForm::PasteFromClipboard()
{
    if (!form_ || textEditing() || form_->VectorState.FloatingActive)
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(VectorClipboardMime()))
        return;
    const QByteArray block = data->data(VectorClipboardMime());
    // The pasted objects follow the pointer in object editing.
    if (ToolMode != 2)
        ObjectEditClick();
    TileRect frame;
    int32_t margin = 0;
    const TPasteResult result = PasteClipboardBlock(block, form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_),
        VecDraw ? &VecDraw->UndoOf(*form_) : nullptr, form_->VectorState,
        form_->DesignRecord().VectorStore.GroupCounter, form_->VectorState.MirrorOn != 0, frame, margin,
        [this](TVecList& pasted) {
            // Pasted texts whose faces are not installed get the question
            // texts read from a file get; the answer marks only them.
            uint8_t substituted = 0;
            CheckTextFonts(pasted, false, substituted, false);
            uint8_t& fonts = form_->DesignRecord().VectorStore.FontsSubstituted;
            fonts = uint8_t(fonts | substituted);
        });
    if (result == TPasteResult::MirrorRefused) {
        errorMessage(EngineStrings.GetString(MsgMirrorPaste));
        return;
    }
    if (result != TPasteResult::Pasted)
        return;
    beginFloating(frame, 2);
    showPasteInView();
    objectsChanged();
}

// A paste floats where the user looks: centred on the pointer over the
// canvas, else on the middle of the canvas's shown part.
void TVectorForm::showPasteInView()
{
    VQLayerImage* view = form_->iMainImage;
    if (!view)
        return;
    QPoint at = view->mapFromGlobal(QCursor::pos());
    if (!view->rect().contains(at))
        at = view->rect().center();
    FloatingMouseMove(view->CanvasToBitmapX(at.x()), view->CanvasToBitmapY(at.y()));
}

void TVectorForm::btCutClick()
{
    if (!form_ || !form_->VectorState.HasSelection || form_->VectorState.FloatingActive)
        return;
    TileRect frame;
    QPoint origin;
    if (!MakeFloatingMove(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_),
            VecDraw ? &VecDraw->UndoOf(*form_) : nullptr, frame, origin))
        return;
    beginFloating(frame, 1, origin);
    objectsChanged();
}
