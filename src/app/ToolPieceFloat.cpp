/*
 * Closes the active tool and then floats the piece it made over the design, in a later turn of the
 * event loop.
 */
#include "app/ToolPieceFloat.h"

#include "imaging/UnionBitmap.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QTimer>

void FloatPieceAfterToolCloses(TToolPiece piece)
{
    // Shared ownership lets the callback be copied without copying the piece.
    auto held = std::make_shared<TToolPiece>(std::move(piece));
    QTimer::singleShot(0, [held] {
        // If the tool does not close, the piece is dropped.
        if (!MainMenuForm || !MainMenuForm->CloseActiveTool(true) || !MainImageForm)
            return;
        if (TMessageCode code = MainImageForm->FloatPiece(std::move(*held))) {
            ShowMessageCode(code, mbOK);
            return;
        }
        // The design takes the keys, so that Esc reaches the piece.
        MainImageForm->activateWindow();
        MainImageForm->iMainImage->setFocus(Qt::OtherFocusReason);
    });
}
