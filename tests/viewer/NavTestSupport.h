// A document window with a small layered design for the overview and layer
// window tests, the program's texts, and answers to the dialogs the windows
// open.
#pragma once

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "foundation/Dialog_F.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/Undo.h"
#include "imaging/VQLayer.h"
#include "imaging/WorkArea.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "views/ViewTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace navtest {

// Entry i of the design palette: a colour no other entry has.
inline std::array<RGBQUAD, 256> designPalette()
{
    return viewtest::distinctPalette();
}

// Every pixel of an image through line access.
inline void fillImage(TUnionBitmap& image, const std::function<uint32_t(int32_t, int32_t)>& value)
{
    viewtest::fill(image, value);
}

// The program's texts from the shipped language file, the settings folder
// in a scratch directory, and every message dialog answered and recorded.
class NavFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        const char* home = std::getenv("LUMORA_HOME");
        BinFolder = QString::fromLocal8Bit(home ? home : ".") + QStringLiteral("/resources/Bin");
        LanguageName = QStringLiteral("English");
        UserDezudezFolder = scratch.path();
        UserFolder = scratch.path();
        CommonStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
        MessageStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Message"));
        previous = SetMessageDialogHandler([this](const TMessageRequest& request) {
            messages.push_back(request);
            return answer;
        });
    }
    void TearDown() override { SetMessageDialogHandler(previous); }

    // The next modal dialog is answered by `answer` (none: cancelled).
    template <class Dialog>
    void answerDialog(std::function<void(Dialog&)> answer)
    {
        QTimer::singleShot(0, [answer] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (answer) {
                answer(*dialog);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    }

    lumora::test::ScratchDir scratch;
    std::vector<TMessageRequest> messages;
    int answer = mrOk;
    TMessageDialogHandler previous;
};

// A document window holding a design of `layers` blank layers of width x
// height at bpp bits named "L0" (bottom) and up, the top layer current.
struct Document {
    Document(int32_t width, int32_t height, int bpp, int layers)
    {
        form = std::make_unique<TMainImageForm>();
        if (!form->iMainImage) {
            ownView = std::make_unique<VQLayerImage>();
            form->iMainImage = ownView.get();
        }
        view = form->iMainImage;
        view->resize(400, 300);
        EXPECT_TRUE(form->FormCreate());
        form->FormActivate();
        const uint32_t background = bpp == 8 ? kit::paletteIndexColor(1) : 0xFFFFFF;
        EXPECT_TRUE(view->Create(width, height, bpp, background, palette.data()));
        for (int i = 1; i < layers; ++i)
            EXPECT_TRUE(view->AddLayer(QStringLiteral("Layer %1").arg(i), width, height, bpp, background,
                bpp == 8 ? palette.data() : nullptr));
        for (int i = 0; i < layers; ++i)
            view->Layers[size_t(i)]->Name = QStringLiteral("L%1").arg(i);
        form->CurrentLayerNo = layers;
        if (!form->sbSnapGrid) {
            ownSnap = std::make_unique<QToolButton>();
            ownSnap->setCheckable(true);
            form->sbSnapGrid = ownSnap.get();
        }
        form->Modified = false;
    }

    // The layer names, bottom first.
    std::vector<QString> names() const
    {
        std::vector<QString> out;
        for (const auto& layer : view->Layers)
            out.push_back(layer->Name);
        return out;
    }

    std::array<RGBQUAD, 256> palette = designPalette();
    std::unique_ptr<TMainImageForm> form;
    std::unique_ptr<VQLayerImage> ownView;
    std::unique_ptr<QToolButton> ownSnap;
    VQLayerImage* view = nullptr;
};

} // namespace navtest
