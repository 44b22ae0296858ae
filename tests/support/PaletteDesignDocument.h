// The palette design the palette, colour-separation, grouping and selection
// tests work on: an 8-bit layer image with its work area and history
// (LayerImageDocument), or a real document window of the design with the
// program's settings and texts loaded (LoadProgramSettings, then
// MakeDesignWindow); message boxes answered with a fixed button and recorded
// (RecordedMessages). Settings files go to a scratch folder.
#pragma once

#include "colour/Palette.h"
#include "foundation/CanvasSize.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmap.h"
#include "support/DesignWindow.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QRegion>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace lumora::test {

using Grid = std::vector<uint8_t>;

// Answers every message box with a fixed button and keeps what was shown.
class RecordedMessages {
public:
    explicit RecordedMessages(int answer = mrOk) : answer_(answer)
    {
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            Shown.push_back(request);
            return answer_;
        });
    }
    ~RecordedMessages() { SetMessageDialogHandler(previous_); }
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;
    void Answer(int answer) { answer_ = answer; }
    std::vector<TMessageRequest> Shown;

private:
    int answer_;
    TMessageDialogHandler previous_;
};

// A small 8-bit layer image with its work area and history, as the tools
// find them on a canvas: a grey palette, grids of indices in and out, a
// selection.
class LayerImageDocument : public ::testing::Test {
protected:
    void make(int32_t w, int32_t h)
    {
        scratch.redirectUserFolders();
        width = w;
        height = h;
        RGBQUAD colors[256];
        for (int i = 0; i < 256; ++i)
            colors[i] = RGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
        view = std::make_unique<VQLayerImage>();
        ASSERT_TRUE(view->Create(w, h, 8, kit::paletteIndexColor(1), colors));
        workArea = std::make_unique<VQWorkArea>(&view->CurrentBitmap);
        workArea->MaskDepth = 8;
        history = std::make_unique<TUndo>();
        history->Bind(view.get(), &palette, workArea.get());
        history->SetDepth(20);
    }
    void TearDown() override
    {
        history.reset();
        workArea.reset();
    }
    TUnionBitmap& image() { return *view->CurrentBitmap; }

    void put(const Grid& g)
    {
        TUnionBitmap& b = image();
        ASSERT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = b.ReadLine(y);
            std::copy(g.begin() + y * width, g.begin() + (y + 1) * width, row);
            b.WriteLine(y);
        }
        b.EndLineAccess();
    }
    Grid get()
    {
        Grid g;
        TUnionBitmap& b = image();
        EXPECT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = b.ReadLine(y);
            g.insert(g.end(), row, row + width);
        }
        b.EndLineAccess();
        return g;
    }
    void select(const QRegion& region) { ASSERT_TRUE(workArea->SetRegionHandle(region)); }
    void setColour(int index, uint8_t red, uint8_t green, uint8_t blue)
    {
        TColorData c;
        c.SetRGB(red, green, blue);
        palette.SetColorData(index, c);
    }

    ScratchDir scratch;
    TPalette palette;
    std::unique_ptr<VQLayerImage> view;
    std::unique_ptr<VQWorkArea> workArea;
    std::unique_ptr<TUndo> history;
    int32_t width = 0, height = 0;
};

} // namespace lumora::test
