// Mouse and key input on the active design's canvas while the vector tool is
// open, in document pixels: clicks, drags, keys, tool-window buttons and the
// canvas popup of the tool.
#pragma once

#include "DesignFrame.h"
#include "FrameInput.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/VecData.h"
#include "vectortool/VectorForm.h"
#include "vectortool/VectorPopupMenu.h"
#include "vectortool/ZigZagDialog.h"
#include "viewer/MainImage.h"
#include "viewer/RasterizeDialog.h"
#include "views/VQLayerImage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace lumora::test {

class VectorCanvasTest : public DesignFrameTest {
protected:
    // File > Save As a PNG picture at path by mouse, the rasterize question
    // answered Yes by its button; how often it was asked.
    int saveAsPngAnsweringYes(const QString& path)
    {
        int asked = 0;
        MainForm->ExecModal = [&asked, path](QDialog& dialog) {
            if (auto* ask = qobject_cast<TRasterizeDialog*>(&dialog)) {
                ++asked;
                QTimer::singleShot(0, ask, [ask] { QTest::mouseClick(ask->btYes, Qt::LeftButton); });
                return dialog.exec();
            }
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            QTimer::singleShot(0, files, [files, path] {
                files->selectNameFilter(QStringLiteral("PNG (*.png)"));
                files->findChild<QLineEdit*>("fileNameEdit")->setText(path);
                static_cast<QDialog*>(files)->accept();
            });
            return dialog.exec();
        };
        EXPECT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
        answerDialogs(*MainForm);
        return asked;
    }
    // File > Save As with the SVG type chosen in the dialog and path typed;
    // the types the dialog offered. afterDialog runs once the dialog has
    // closed, before the file is written.
    QStringList saveAsSvg(const QString& path, const std::function<void()>& afterDialog = {})
    {
        QStringList offered;
        MainForm->ExecModal = [&offered, path, afterDialog](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            offered = files->nameFilters();
            const QString svg = offered.filter(QStringLiteral("*.svg")).value(0);
            QTimer::singleShot(0, files, [files, path, svg] {
                files->selectNameFilter(svg);
                files->findChild<QLineEdit*>("fileNameEdit")->setText(path);
                static_cast<QDialog*>(files)->accept();
            });
            const int result = dialog.exec();
            if (afterDialog)
                afterDialog();
            return result;
        };
        EXPECT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
        answerDialogs(*MainForm);
        return offered;
    }

    // File > Rasterize Vector Objects by mouse, the question answered Yes
    // by its button.
    void rasterizeAnsweringYes()
    {
        MainForm->ExecModal = [](QDialog& dialog) {
            auto* ask = qobject_cast<TRasterizeDialog*>(&dialog);
            if (!ask)
                return int(QDialog::Rejected);
            QTimer::singleShot(0, ask, [ask] { QTest::mouseClick(ask->btYes, Qt::LeftButton); });
            return dialog.exec();
        };
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FRasterizeItem));
        answerDialogs(*MainForm);
    }

    // File > Save As a design file, File > Close, then File > Reopen of it:
    // the number of vector objects the reopened design holds.
    size_t savedAndReopened(const QString& path)
    {
        saveAs(path, MainForm->FSaveAsItem);
        EXPECT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(MainForm->MDIChildCount(), 0);
        const QList<QAction*> recent = MainForm->FReopenItem->actions();
        if (recent.isEmpty())
            return 0;
        EXPECT_TRUE(
            clickSubmenuItem(*MainForm, MainForm->FileItem, { MainForm->FReopenItem }, recent.front()));
        return MainImageForm ? objects().size() : 0;
    }

    // ZIGZAG chosen in the pen style box, the segments and size typed into
    // the dialog, Corner and Run clicked.
    void zigZag(TVectorForm& form, int segments, int size)
    {
        MainForm->ExecModal = [segments, size](QDialog& dialog) {
            auto* zig = qobject_cast<TZigZagDialog*>(&dialog);
            if (!zig)
                return int(QDialog::Rejected);
            QTimer::singleShot(0, zig, [zig, segments, size] {
                for (auto [edit, value] : { std::pair { zig->edZigZagSegment, segments }, { zig->edZigZagSize, size } }) {
                    edit->selectAll();
                    QTest::keyClicks(edit, QString::number(value));
                    QTest::keyClick(edit, Qt::Key_Return);
                }
                QTest::mouseClick(
                    zig->rbtnZigZagCorner, Qt::LeftButton, {}, QPoint(6, zig->rbtnZigZagCorner->height() / 2));
                QTest::mouseClick(zig->btZigZagOK, Qt::LeftButton);
            });
            return dialog.exec();
        };
        form.EditPenStyleBox->setFocus();
        QTest::keyClick(form.EditPenStyleBox, Qt::Key_End);
        QCoreApplication::processEvents();
        answerDialogs(*MainForm);
    }

    // The frame with a new full-colour design, colour 2 chosen and the
    // vector tool open.
    TVectorForm& openVectorTool()
    {
        startFrame();
        newSmallDesign(24);
        EXPECT_NE(MainImageForm, nullptr);
        pickColour(2);
        press(MainMenuForm->Button(TToolTag::sbVector));
        EXPECT_NE(VectorForm, nullptr);
        return *VectorForm;
    }
    static QWidget* canvas() { return MainImageForm->iMainImage; }
    static QPoint at(const QPoint& p)
    {
        VQLayerImage& view = *MainImageForm->iMainImage;
        return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y()));
    }
    static void click(const QPoint& p, Qt::KeyboardModifiers shift = Qt::NoModifier,
        Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseMove(canvas(), at(p));
        QTest::mouseClick(canvas(), button, shift, at(p));
        QCoreApplication::processEvents();
    }
    // A click on the canvas as the window system sends it: press and
    // release through the frame's window (which reaches an open popup
    // first), a right click also asking for the context menu.
    static void clickThroughWindow(Qt::MouseButton button, const QPoint& p)
    {
        QWidget* top = canvas()->window();
        QWindow* window = top->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint inWindow = canvas()->mapTo(top, at(p));
        QTest::mouseMove(window, inWindow);
        QTest::mousePress(window, button, Qt::NoModifier, inWindow);
        QTest::mouseRelease(window, button, Qt::NoModifier, inWindow);
        QCoreApplication::processEvents();
    }
    static void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        QTest::mousePress(canvas(), Qt::LeftButton, shift, at(from));
        for (const QPoint& p : { (from + to) / 2, to }) {
            QMouseEvent move(QEvent::MouseMove, at(p), canvas()->mapToGlobal(at(p)), Qt::NoButton, Qt::LeftButton,
                shift);
            QCoreApplication::sendEvent(canvas(), &move);
        }
        QTest::mouseRelease(canvas(), Qt::LeftButton, shift, at(to));
        QCoreApplication::processEvents();
    }

    // An 8 x 8 picture at (10, 150), red left half and blue right half,
    // chosen as the work area with the Window tool.
    void selectPicture()
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        std::vector<uint8_t> rows(8 * 24);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                uint8_t* p = rows.data() + y * 24 + 3 * x;
                p[0] = x < 4 ? 0 : 255, p[1] = 0, p[2] = x < 4 ? 255 : 0;
            }
        ASSERT_TRUE(image.PutRect(rows.data(), 24, 10, 150, 18, 158));
        QToolButton* window = MainMenuForm->Button(TToolTag::sbWindow);
        QTest::mouseClick(window, Qt::LeftButton);
        drag({ 10, 150 }, { 18, 158 });
        QTest::mouseClick(window, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(MainImageForm->WorkArea && MainImageForm->WorkArea->Mask);
    }
    static void press(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        QTest::keyClick(canvas(), k, shift);
        QCoreApplication::processEvents();
    }
    static void clickItem(QMenu& menu, QAction* item)
    {
        const QPoint p = menu.actionGeometry(item).center();
        QTest::mouseMove(&menu, p);
        QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, p);
        QCoreApplication::processEvents();
    }
    // Right-click on the canvas, then a click on the item (inside its
    // submenu when given).
    static void popupItem(const QPoint& p, QAction* item, QMenu* submenu = nullptr)
    {
        click(p, Qt::NoModifier, Qt::RightButton);
        TVectorPopupMenu& menu = *VectorForm->VectorPopupMenu;
        ASSERT_TRUE(menu.isVisible());
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        if (submenu) {
            clickItem(menu, submenu->menuAction());
            for (int wait = 0; wait < 50 && !submenu->isVisible(); ++wait)
                QTest::qWait(10);
            ASSERT_TRUE(submenu->isVisible());
            clickItem(*submenu, item);
        } else
            clickItem(menu, item);
        EXPECT_FALSE(menu.isVisible());
    }
    // Typed into an editable box of the text font panel, then Enter.
    static void typeInto(QComboBox* box, const QString& typed)
    {
        QTest::mouseDClick(box->lineEdit(), Qt::LeftButton);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static TVecList& objects() { return MainImageForm->VectorObjects(); }
    // A value of each object, bottom first.
    template <typename Of> static auto eachObject(Of of)
    {
        std::vector<decltype(of(*objects().front()))> all;
        for (const auto& o : objects())
            all.push_back(of(*o));
        return all;
    }
    static std::vector<int> selected()
    {
        std::vector<int> all;
        for (size_t i = 0; i < objects().size(); ++i)
            if (objects()[i]->Selected)
                all.push_back(int(i));
        return all;
    }
};

} // namespace lumora::test
