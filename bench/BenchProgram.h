// For the benchmarks that drive the whole program by input events: the
// program started on a scratch account, designs made by File > New, and
// their pixels written row by row before the timed work.
#pragma once

#include "app/Program.h"
#include "foundation/MessageCode.h"
#include "foundation/Tnumedit.h"
#include "imaging/UnionBitmap.h"
#include "viewer/FullView.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/NewCanvas.h"
#include "views/VQLayerImage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace bench {

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// A fresh account for the program in a scratch folder: made before the
// application object, kept for the run.
class ScratchAccount {
public:
    ScratchAccount()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        for (const char* name : {"home", "tmp"})
            QDir(scratch_.path()).mkpath(QString::fromLatin1(name));
        setenv("HOME", QFile::encodeName(scratch_.path() + "/home").constData(), 1);
        setenv("TMPDIR", QFile::encodeName(scratch_.path() + "/tmp").constData(), 1);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            unsetenv(name);
    }

private:
    QTemporaryDir scratch_ {QDir::tempPath() + "/lumora-bench-XXXXXX"};
};

// The frame started, shown, its messages and dialogs answered.
inline TMainForm* startProgram()
{
    SetMessageDialogHandler([](const TMessageRequest&) { return mrOk; });
    TMainForm* frame = StartFrame(QString());
    if (!frame || !QTest::qWaitForWindowExposed(frame))
        fail("the program did not start");
    frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    return frame;
}

// File > New with a canvas of width x height dots typed into its dialog.
inline void newDesign(int bits, int32_t width, int32_t height)
{
    MainForm->ExecModal = [width, height](QDialog& dialog) {
        auto* form = qobject_cast<TNewCanvasForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->rgUnitItems->button(2)->click();
        form->cbSizeType->setCurrentIndex(TNewCanvasForm::UserDefinedEntry);
        form->cbSizeTypeChange();
        for (auto [edit, value] : {std::pair {form->edWidth, width}, std::pair {form->edHeight, height}}) {
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(value));
        }
        form->BtnOK->click();
        return dialog.result();
    };
    (bits == 8 ? MainForm->FNewCanvas256Item : MainForm->FNewCanvasFullItem)->trigger();
    MainForm->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    QCoreApplication::processEvents();
    if (!MainImageForm || MainImageForm->iMainImage->CurrentBitmap->Width != width)
        fail("the design could not be made");
}

// File > Close of the active design, its changes not saved.
inline void closeDesign()
{
    const int before = MainForm->MDIChildCount();
    const TMessageDialogHandler answer = SetMessageDialogHandler([](const TMessageRequest&) { return mrNo; });
    MainForm->FCloseItem->trigger();
    SetMessageDialogHandler(answer);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (MainForm->MDIChildCount() != before - 1)
        fail("the design did not close");
}

// The active design's rows written by row(y, line, bytes), as a design
// opened from a file would hold them; the window repaints them.
inline void writeRows(const std::function<void(int32_t, uint8_t*, size_t)>& row)
{
    VQLayerImage& view = *MainImageForm->iMainImage;
    TUnionBitmap& image = *view.CurrentBitmap;
    const size_t bytes = size_t(image.Width) * size_t(image.BitsPerPixel / 8);
    image.BeginLineAccess();
    for (int32_t y = 0; y < image.Height; ++y) {
        row(y, image.ReadLine(y), bytes);
        image.WriteLine(y);
    }
    image.EndLineAccess();
    image.MarkAllChanged();
    view.FullViewDirty = true;
    view.Invalidate();
    QCoreApplication::processEvents();
}

// The frame active, as a designer's next key or menu click finds it.
inline void activateFrame()
{
    MainForm->activateWindow();
    if (!QTest::qWaitForWindowActive(MainForm))
        fail("the frame is not active");
}

// View > Full View on (as it is at start on a fresh account): the overview
// window shown beside the document windows.
inline void showOverview()
{
    if (!MainForm->VFullViewItem->isChecked())
        MainForm->VFullViewItem->trigger();
    QCoreApplication::processEvents();
    if (!FullViewForm || !FullViewForm->isVisible())
        fail("the overview is not shown");
}

} // namespace bench
