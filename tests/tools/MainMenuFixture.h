// The tool palette in an offscreen main window, with recording tool forms
// registered for every tool id through the same factories and globals the
// real tool windows use, and a document window of a chosen kind.
#pragma once

#include "ToolsFixture.h"

#include "colour/Palette.h"
#include "foundation/StringTable.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/WorkAreaCommands.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "tools/ToolPaletteHook.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QFile>
#include <QMainWindow>
#include <cstdio>
#include <QStringList>
#include <QToolButton>
#include <memory>
#include <set>

namespace lumora::test {

// The process's resident memory in kilobytes, -1 when it cannot be read.
inline long ResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The offscreen platform reports every raise of a tool window; nothing else
// is dropped.
inline QtMessageHandler QuietOffscreenWindows()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (previous)
            previous(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    });
    return previous;
}

// A tool window that writes every protocol call into a shared log as
// "<id>:<call>".
class RecordingTool : public QWidget, public TToolForm {
public:
    RecordingTool(int id, QWidget* owner, QStringList& log, int& alive)
        : QWidget(owner, Qt::Tool), id_(id), log_(log), alive_(alive)
    {
        setObjectName(QStringLiteral("Tool%1").arg(id));
        resize(150, 80);
        ++alive_;
    }
    ~RecordingTool() override { --alive_; }

    QWidget* Form() override { return this; }
    void InitForm(int flag) override
    {
        record(QStringLiteral("InitForm(%1)%2").arg(flag).arg(isVisible() ? " shown" : ""));
        if (showsItself)
            show();
    }
    bool CloseTool(bool forced) override
    {
        record(QStringLiteral("CloseTool(%1)").arg(forced ? "true" : "false"));
        return !refuse;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override
    {
        record(QStringLiteral("Key(%1,%2)").arg(key).arg(int(shift)));
    }
    void MainImagePaint() override { record(QStringLiteral("Paint")); }
    bool CancelOperation() override
    {
        record(QStringLiteral("Cancel"));
        return false;
    }
    void ChoiceColorChanged(int index) override { record(QStringLiteral("Choice(%1)").arg(index)); }
    void PaletteChanged(int index) override { record(QStringLiteral("Palette(%1)").arg(index)); }
    void UnitChanged(int unit) override { record(QStringLiteral("Unit(%1)").arg(unit)); }
    void MainImageMouseWheel(Qt::KeyboardModifiers shift, int delta) override
    {
        record(QStringLiteral("Wheel(%1)").arg(delta));
    }
    void ExecuteCommand(const QString& caption) override
    {
        record(QStringLiteral("Command(%1)").arg(caption));
        if (onCommand)
            onCommand(caption);
    }
    void MaskChanged() override { record(QStringLiteral("Mask")); }
    void Command(TToolCommand command) override { record(QStringLiteral("Tool(%1)").arg(int(command))); }
    void SubMode(const QString& item, int tag) override { record(QStringLiteral("SubMode(%1,%2)").arg(item).arg(tag)); }
    bool StartFailed() override { return startFails; }
    QMenu* CanvasPopupMenu() override { return popup; }
    int OperationState() const override { return operation; }
    void PaintFrame(gdi::DeviceContext*, int px, int py, int vw, int vh) override
    {
        record(QStringLiteral("Frame(%1,%2,%3,%4)").arg(px).arg(py).arg(vw).arg(vh));
    }

    bool refuse = false;
    bool showsItself = false;
    bool startFails = false;
    int operation = 0;
    QMenu* popup = nullptr;
    std::function<void(const QString&)> onCommand;

private:
    void record(const QString& call) { log_ << QStringLiteral("%1:%2").arg(id_).arg(call); }

    int id_;
    QStringList& log_;
    int& alive_;
};

// Every tool id the palette opens with a routine of its own.
inline const std::vector<int>& OpenableTools()
{
    static const std::vector<int> ids = { 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
        22, 23, 25, 26, 27, 29, 31, 33, 35 };
    return ids;
}

class MainMenuFixture : public ToolsFixture {
protected:
    void SetUp() override
    {
        ToolsFixture::SetUp();
        previousHandler_ = QuietOffscreenWindows();
        CommonStrings.LoadStrings(BinFolder, LanguageName, "Common");
        InstallToolPaletteHook();
        InstallWorkAreaCommands();
        main = std::make_unique<QMainWindow>();
        main->resize(1200, 900);
        main->show();
        palette = new TMainMenuForm(main.get());
        // The main window's printing and scanning, for the rules that reach
        // Printer and Scanner.
        palette->PrintingClick = [] {};
        palette->ScanningClick = [] {};
        palette->show();
    }
    void TearDown() override
    {
        main.reset();  // takes the palette and the tool windows with it
        canvas.reset();
        view = nullptr;
        MainImageForm = nullptr;
        ToolPaletteHook = nullptr;
        for (auto& factory : ToolFormFactories)
            factory = nullptr;
        for (auto& form : ToolForms)
            form = nullptr;
        qInstallMessageHandler(previousHandler_);
        ToolsFixture::TearDown();
    }

    // Recording forms for every tool id; `refusing` ones refuse to close.
    void registerTools(const std::set<int>& refusing = {})
    {
        for (int id = 1; id < ToolIdCount; ++id) {
            RegisterToolForm(id, [this, id, refusing](QWidget* owner) {
                auto* tool = new RecordingTool(id, owner, log, alive);
                tool->refuse = refusing.count(id) != 0;
                tool->showsItself = id == tiStyle || id == tiStripe;
                return tool;
            });
        }
    }
    RecordingTool* tool(int id) const { return dynamic_cast<RecordingTool*>(ToolFormOf(id)); }

    // The active document: `layers` layers of depth bpp, 64 x 48 pixels,
    // with a rectangular work area when asked.
    void makeCanvas(int bpp, int layers = 1, bool workArea = false)
    {
        canvas.reset();
        canvas = std::make_unique<TMainImageForm>();
        ASSERT_TRUE(canvas->FormCreate());
        CanvasSizeInfo size;
        size.PaperKind = pkCustom;
        size.DPI = 160;
        size.Width = 64;
        size.Height = 48;
        ASSERT_EQ(canvas->InitForm(size, bpp), NoError);
        view = canvas->iMainImage;
        std::vector<RGBQUAD> quads(256, RGBQUAD { 0, 0, 0, 0 });
        const uint32_t background = bpp == 8 ? 0x01000001 : 0xFFFFFF;
        for (int i = 1; i < layers; ++i)
            ASSERT_TRUE(view->AddLayer(QStringLiteral("Layer %1").arg(i + 1), 64, 48, bpp, background, quads.data()));
        if (workArea)
            canvas->WorkArea->SetShape(view, false, 4, 4, 20, 20);
        ASSERT_EQ(workArea, canvas->WorkArea->Mask != nullptr);
        ASSERT_EQ(MainImageForm, canvas.get());
    }

    // Which checkable buttons are down.
    QStringList downButtons() const
    {
        QStringList down;
        for (int tag = 0; tag < ToolButtonCount; ++tag)
            if (palette->Button(TToolTag(tag))->isChecked())
                down << palette->Button(TToolTag(tag))->objectName();
        return down;
    }
    // The tool ids whose global is set.
    std::vector<int> openForms() const
    {
        std::vector<int> ids;
        for (int id = 1; id < ToolIdCount; ++id)
            if (ToolForms[size_t(id)])
                ids.push_back(id);
        return ids;
    }

    std::unique_ptr<QMainWindow> main;
    TMainMenuForm* palette = nullptr;
    std::unique_ptr<TMainImageForm> canvas;
    VQLayerImage* view = nullptr;  // the canvas's layered view
    QStringList log;
    int alive = 0;

private:
    QtMessageHandler previousHandler_ = nullptr;
};

} // namespace lumora::test
