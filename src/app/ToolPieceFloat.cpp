#include "app/ToolPieceFloat.h"

#include "imaging/UnionBitmap.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"

#include <QTimer>

void FloatPieceAfterToolCloses(std::unique_ptr<TUnionBitmap> piece, std::unique_ptr<TUnionBitmap> mask)
{
    auto held = std::make_shared<std::pair<std::unique_ptr<TUnionBitmap>, std::unique_ptr<TUnionBitmap>>>(
        std::move(piece), std::move(mask));
    QTimer::singleShot(0, [held] {
        if (!MainMenuForm || !MainMenuForm->CloseActiveTool(true) || !MainImageForm)
            return;
        if (TMessageCode code = MainImageForm->FloatPiece(std::move(held->first), std::move(held->second)))
            ShowMessageCode(code, mbOK);
    });
}
