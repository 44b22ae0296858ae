// A real document window on a small new design, with hooks that stand for
// the tool windows above the viewer and record what the window asks of them.
#pragma once

#include "colour/Palette.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace mainimagetest {

using Bytes = std::vector<uint8_t>;

// The pen the canvas paints with.
class TestPen : public TPenWindowHook {
public:
    int PenShape() override { return shape; }
    int PenSize() override { return size; }
    int PenKind() override { return kind; }
    int ColorSelectMode() override { return colorSelect; }
    bool MaskDelete() override { return maskDelete; }
    int SelectorNumber(int index) override { return index < 256 && chosen[size_t(index)] ? 0 : 255; }
    void SelectNormalPen() override
    {
        kind = Normal;
        ++normalSelected;
    }
    void SetWaterEnabled(bool enabled) override { waterEnabled = enabled; }

    int shape = 0;
    int size = 5;
    int kind = Normal;
    int colorSelect = 0;
    bool maskDelete = false;
    std::array<bool, 256> chosen {};
    int normalSelected = 0;
    bool waterEnabled = true;
};

// The palette window's chosen entry.
class TestPaletteWindow : public TPaletteWindowHook {
public:
    int ChoiceIndex() override { return choice; }
    void SetChoiceIndex(int index) override { choice = index; }
    void SetUseColor(int index) override { useColor = index; }
    void SetPalette(TPalette* palette) override { shown = palette; }

    int choice = 7;
    int useColor = -1;
    TPalette* shown = nullptr;
};

class TestToolPalette : public TToolPaletteHook {
public:
    int ActiveToolId() override { return activeTool; }
    bool CloseActiveTool(bool) override
    {
        ++closeRequests;
        return !refuseClose;
    }
    void DisableToolButtons() override { ++disabled; }
    void UnitChanged() override { ++unitChanges; }
    bool PenUndoMode() override { return penUndo; }
    void ActiveToolKeyDown(TMainImageForm* form, int key, Qt::KeyboardModifiers shift) override
    {
        keys.push_back({ form, key, shift });
    }
    void PaintFreeTransform(TMainImageForm*, HDC, int px, int py, int vw, int vh) override
    {
        frames.push_back(QRect(px, py, vw, vh));
    }

    struct Key {
        TMainImageForm* form;
        int key;
        Qt::KeyboardModifiers shift;
    };
    int activeTool = 0;
    bool refuseClose = false;
    bool penUndo = false;  // the undo window is in pen-undo mode
    int closeRequests = 0;
    int disabled = 0;
    int unitChanges = 0;
    std::vector<Key> keys;
    std::vector<QRect> frames;  // the free transform's frame paints: px, py, vw, vh
};

// Answers the program's message dialogs from a queue and records them.
class DialogScript {
public:
    DialogScript()
    {
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            asked.push_back(request);
            if (answers.empty())
                return mrCancel;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    }
    ~DialogScript() { SetMessageDialogHandler(previous_); }

    std::vector<int> answers;
    std::vector<TMessageRequest> asked;

private:
    TMessageDialogHandler previous_;
};

// Installs the test hooks for a test's life.
class TestHooks {
public:
    TestHooks()
    {
        PenWindowHook = &pen;
        PaletteWindowHook = &palette;
        ToolPaletteHook = &tools;
    }
    ~TestHooks()
    {
        PenWindowHook = nullptr;
        PaletteWindowHook = nullptr;
        ToolPaletteHook = nullptr;
    }
    TestPen pen;
    TestPaletteWindow palette;
    TestToolPalette tools;
};

// The bytes of every row of a bitmap (padding left out).
inline Bytes pixels(TUnionBitmap& bitmap)
{
    const size_t rowBytes = (size_t(bitmap.Width) * bitmap.BitsPerPixel + 7) / 8;
    Bytes out;
    EXPECT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        const uint8_t* line = bitmap.ReadLine(y);
        out.insert(out.end(), line, line + rowBytes);
    }
    bitmap.EndLineAccess();
    return out;
}

inline void paintAll(TUnionBitmap& bitmap, uint8_t value)
{
    ASSERT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        uint8_t* line = bitmap.ReadLine(y);
        std::memset(line, value, size_t(bitmap.GetBytesPerLine()));
        bitmap.WriteLine(y);
    }
    bitmap.EndLineAccess();
}

// A new design in a shown window at zoom 1, scrolled to the top left, so
// that control points of the view are bitmap points.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }
    void TearDown() override
    {
        delete form.data();
        MainImageForm = nullptr;
    }

    void makeWindow(int32_t width, int32_t height, int bpp = 8, uint16_t dpi = 160)
    {
        form = new TMainImageForm();
        ASSERT_TRUE(form->FormCreate());
        form->resize(width + 200, height + 200);
        CanvasSizeInfo size;
        size.PaperKind = pkCustom;
        size.DPI = dpi;
        size.Width = width;
        size.Height = height;
        ASSERT_EQ(form->InitForm(size, bpp), NoError);
        form->show();
        QApplication::processEvents();
        form->FormResize();
        form->FormActivate();
        ASSERT_EQ(view().ZoomIn, 1);
        ASSERT_EQ(view().PositionX, 0);
        ASSERT_EQ(view().PositionY, 0);
        // The new design chose entry 2; the pen paints with entry 7.
        ASSERT_EQ(hooks.palette.choice, 2);
        hooks.palette.choice = 7;
    }

    VQLayerImage& view() { return *form->iMainImage; }
    TUnionBitmap& image() { return *view().CurrentBitmap; }

    lumora::test::ScratchDir scratch;
    TestHooks hooks;
    QPointer<TMainImageForm> form;
};

} // namespace mainimagetest
