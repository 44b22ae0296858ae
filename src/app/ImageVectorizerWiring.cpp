/*
 * Registers the vectorizer window as a tool and sets the frame hook that opens it through the
 * palette, or does nothing while there is no palette.
 */
#include "app/ImageVectorizerWiring.h"

#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vectorizer/ImageVectorizerForm.h"
#include "viewer/FrameTools.h"

void WireImageVectorizer()
{
    RegisterToolForm(tiImageVectorizer, [](QWidget* owner) -> TToolForm* { return new TImageVectorizerForm(owner); });
    FrameTools.ImageVectorizer = [](TMainForm&) {
        if (MainMenuForm)
            MainMenuForm->OpenImageVectorizerTool();
    };
}
