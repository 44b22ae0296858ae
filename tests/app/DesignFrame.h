// The whole program on a fresh account with small designs made as a user
// makes them: File > New with a size of the user's own, colours picked in
// the palette window, pen strokes by mouse on the canvas. Dialogs the frame
// runs are cancelled and counted unless a step answers them itself.
#pragma once

#include "FreshAccount.h"

#include "colour_controls/DIB256Palette.h"
#include "foundation/Tnumedit.h"
#include "palette/PaletteForm.h"
#include "viewer/MainImage.h"
#include "viewer/NewCanvas.h"
#include "views/VQLayerImage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QScrollBar>
#include <QLineEdit>
#include "filemanager/FileManagerDriver.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

namespace lumora::test {

class DesignFrameTest : public FreshAccountTest {
protected:
    static constexpr int DesignWidth = 240;
    static constexpr int DesignHeight = 180;

    // The frame, shown and active, its dialogs cancelled.
    void startFrame()
    {
        TMainForm* frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        answerDialogs(*frame);
    }

    // Every dialog the frame runs is cancelled and counted.
    void answerDialogs(TMainForm& frame)
    {
        frame.ExecModal = [this](QDialog&) {
            ++dialogsRun;
            return int(QDialog::Rejected);
        };
    }

    // File > New with a canvas of DesignWidth x DesignHeight dots.
    void newSmallDesign(int bitsPerPixel) { newDesignOfSize(bitsPerPixel, DesignWidth, DesignHeight); }

    // File > New with a canvas of width x height dots typed into its dialog.
    void newDesignOfSize(int bitsPerPixel, int width, int height)
    {
        MainForm->ExecModal = [width, height](QDialog& dialog) {
            auto* form = qobject_cast<TNewCanvasForm*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            form->rgUnitItems->button(2)->click();
            form->cbSizeType->setCurrentIndex(TNewCanvasForm::UserDefinedEntry);
            form->cbSizeTypeChange();
            for (auto [edit, value] :
                { std::pair { form->edWidth, width }, std::pair { form->edHeight, height } }) {
                edit->selectAll();
                QTest::keyClicks(edit, QString::number(value));
            }
            form->BtnOK->click();
            return dialog.result();
        };
        (bitsPerPixel == 8 ? MainForm->FNewCanvas256Item : MainForm->FNewCanvasFullItem)->trigger();
        answerDialogs(*MainForm);
        QCoreApplication::processEvents();
    }

    // An entry of the palette window's grid, by mouse; the grid's scroll bar
    // is stepped by its arrow keys first when the entry's row is out of view
    // (the grid shows fewer rows while a tool shares the palette window).
    static void pickColour(int index)
    {
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        auto* bar = grid.findChild<QScrollBar*>();
        const int shown = grid.GetXSquares() * grid.GetYSquares();
        for (int guard = 0; bar && guard < 256; ++guard) {
            const int top = grid.GetTopIndex();
            if (index < top)
                QTest::keyClick(bar, Qt::Key_Up);
            else if (index >= top + shown)
                QTest::keyClick(bar, Qt::Key_Down);
            else
                break;
            if (grid.GetTopIndex() == top)
                break;
        }
        const int k = index - grid.GetTopIndex();
        ASSERT_TRUE(k >= 0 && k < shown && grid.rect().contains(grid.ColorRect(k).center()))
            << "palette entry " << index << " not shown in the grid";
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(k).center());
    }

    // A pen stroke by mouse on the active design, bitmap pixels.
    static void stroke(const QPoint& from, const QPoint& to)
    {
        VQLayerImage& view = *MainImageForm->iMainImage;
        auto at = [&](const QPoint& p) { return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y())); };
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(from));
        QTest::mouseMove(&view, at((from + to) / 2));
        QTest::mouseMove(&view, at(to));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(to));
    }

    // A file dialog run with the path typed into its name box (under the
    // filter named, if any) and accepted; any other dialog is cancelled.
    static int typeIntoFileDialog(QDialog& dialog, const QString& path, const QString& filter = QString())
    {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, files, [files, path, filter] {
            if (!filter.isEmpty())
                files->selectNameFilter(filter);
            files->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            static_cast<QDialog*>(files)->accept();
        });
        return dialog.exec();
    }

    // File > Save (or the item given) with the path typed into the Save dialog.
    void saveAs(const QString& path, QAction* item = nullptr)
    {
        MainForm->ExecModal = [path](QDialog& dialog) { return typeIntoFileDialog(dialog, path); };
        (item ? item : MainForm->FSaveItem)->trigger();
        answerDialogs(*MainForm);
    }

    // The open design window of a file name, or none.
    static TMainImageForm* document(const QString& name)
    {
        for (QMdiSubWindow* sub : MainForm->ClientArea->subWindowList())
            if (auto* d = qobject_cast<TMainImageForm*>(sub->widget()); d && d->FileName == name)
                return d;
        return nullptr;
    }

    // The frame's sub window of a design window.
    static QMdiSubWindow* subWindowOf(const TMainImageForm* design)
    {
        for (QMdiSubWindow* sub : MainForm->ClientArea->subWindowList())
            if (sub->widget() == design)
                return sub;
        return nullptr;
    }

    // A button that opens the file manager as the frame's dialog, pressed;
    // act drives the file manager.
    void fileManagerFrom(QAbstractButton* button, const std::function<void(TFileManagerForm&)>& act)
    {
        MainForm->ExecModal = [act](QDialog& dialog) { return fmtest::runShown(dialog, act); };
        QTest::mouseClick(button, Qt::LeftButton);
        answerDialogs(*MainForm);
        QApplication::processEvents();
    }

    // A tool's file manager (opened by button): name typed after Save As
    // in folder; reading: the file double-clicked there.
    void saveThroughFileManager(QAbstractButton* button, const QString& folder, const QString& name)
    {
        fileManagerFrom(button, [&](TFileManagerForm& form) {
            fmtest::typeFolder(form, folder);
            QTest::mouseClick(form.rztbSaveAs, Qt::LeftButton);
            form.Input->clear();
            QTest::keyClicks(form.Input, name);
            QTest::keyClick(form.Input, Qt::Key_Return);
            QApplication::processEvents();
        });
    }
    void readThroughFileManager(QAbstractButton* button, const QString& folder, const QString& name)
    {
        fileManagerFrom(button, [&](TFileManagerForm& form) {
            fmtest::typeFolder(form, folder);
            fmtest::doubleClick(form, name);
        });
    }

    int dialogsRun = 0;
};

} // namespace lumora::test
