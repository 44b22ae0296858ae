// Saving as a designer meets it in the running program: Save As with a work
// area, names typed with an offered or another extension, the types offered, a
// design whose palette claims no colours copied, pasted, saved and opened
// again, after-processing tables on a fresh account, the printer set-up
// without a system printer, and a start without the shipped resources.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "foundation/Dialog_F.h"
#include "foundation/StringTable.h"
#include "imaging/WorkArea.h"
#include "palette/APMenu_F.h"
#include "palette/APTable_F.h"
#include "print/PrinterHost.h"
#include "repeat/AutoRepeat.h"
#include "tools/MainMenu.h"
#include "vectorio/VstLoad.h"
#include "viewer/Layer_f.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace savinge2e {

using namespace lumora::test;

class DesignSavingEndToEndTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        designs = scratch.file("designs");
        ASSERT_TRUE(QDir().mkpath(designs));
    }

    // File > Save As by mouse, the Save dialog answered with a typed path
    // under the filter it proposes; the filters it offered are kept.
    void saveAsByMenu(const QString& path)
    {
        MainForm->ExecModal = [this, path](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            offered = files->nameFilters();
            QTimer::singleShot(0, files, [files, path] {
                files->findChild<QLineEdit*>("fileNameEdit")->setText(path);
                static_cast<QDialog*>(files)->accept();
            });
            return dialog.exec();
        };
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
        answerDialogs(*MainForm);
    }

    // A rectangle dragged with the work-area tool, which then ends.
    static void selectArea(const QPoint& from, const QPoint& to)
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
        stroke(from, to);
        ASSERT_TRUE(MainImageForm->WorkArea && MainImageForm->WorkArea->Mask);
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    }

    static void keysOnCanvas(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        activateFrame(*MainForm);
        QTest::keyClick(MainImageForm->iMainImage, key, modifiers);
        QCoreApplication::processEvents();
    }

    // File > Close, then File > Reopen of the newest closed design.
    void closeAndReopen()
    {
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_EQ(MainForm->MDIChildCount(), 0);
        reopenNewest();
    }
    // File > Reopen of the newest closed design.
    static void reopenNewest()
    {
        QMenu* reopen = MainForm->findChild<QMenu*>("FReopenItem");
        ASSERT_NE(reopen, nullptr);
        ASSERT_TRUE(openMenu(*MainForm, MainForm->FileItem));
        ASSERT_TRUE(clickItem(MainForm->FileItem, reopen->menuAction()));
        ASSERT_TRUE(QTest::qWaitFor([reopen] { return reopen->isVisible(); }, 2000));
        ASSERT_FALSE(reopen->actions().isEmpty());
        ASSERT_TRUE(clickItem(reopen, reopen->actions().front()));
        closeMenus();
        QCoreApplication::processEvents();
    }

    static void typeInto(QWidget* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    // The after-processing tool on the active 8-bit design and its table
    // window opened by its File button.
    static TAPTableForm* openTableWindow()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAfter), Qt::LeftButton);
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiAfter);
        if (!APMenuForm)
            return nullptr;
        QTest::mouseClick(APMenuForm->rzbitbtnFile, Qt::LeftButton);
        return APTableForm && APTableForm->isVisible() ? APTableForm : nullptr;
    }

    static void saveTableAs(TAPTableForm& table, const QString& name)
    {
        QTest::mouseClick(table.rztbSaveAs, Qt::LeftButton);
        typeInto(table.Edit1, name);
        QTest::keyClick(table.Edit1, Qt::Key_Return);
    }

    QString designs;
    QStringList offered;
};

TEST_F(DesignSavingEndToEndTest, SaveAsOfAWorkAreaAsksAndLeavesTheDesignNamedAndModified)
{
    startFrame();
    newSmallDesign(8);
    pickColour(9);
    stroke({ 10, 10 }, { 60, 60 });
    saveAs(designs + "/whole.vaz");
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("whole.vaz"));
    ASSERT_FALSE(MainImageForm->Modified);

    // An edit outside the area, then Save As with the area.
    stroke({ 200, 150 }, { 230, 170 });
    selectArea({ 20, 20 }, { 100, 80 });
    const QString question = MessageStrings.GetString(88);

    // Cancel on the question writes nothing.
    SetMessageDialogHandler([&](const TMessageRequest& request) {
        Messages << request.Text;
        return request.Text == question ? mrCancel : mrOk;
    });
    saveAsByMenu(designs + "/part.vaz");
    EXPECT_TRUE(Messages.contains(question));
    EXPECT_FALSE(QFile::exists(designs + "/part.vaz"));

    // OK writes the area alone; the window stays the design it was.
    Messages.clear();
    SetMessageDialogHandler([&](const TMessageRequest& request) {
        Messages << request.Text;
        return request.Text == question ? mrOk : mrCancel;
    });
    saveAsByMenu(designs + "/part.vaz");
    EXPECT_TRUE(Messages.contains(question));
    ASSERT_TRUE(QFile::exists(designs + "/part.vaz"));
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("whole.vaz"));
    EXPECT_TRUE(MainImageForm->Modified);

    // Close asks about the edits (Cancel keeps the window).
    Messages.clear();
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    EXPECT_TRUE(Messages.contains(MessageStrings.GetString(11) + QStringLiteral(" whole.vaz")))
        << Messages.join('\n').toStdString();
    EXPECT_EQ(MainForm->MDIChildCount(), 1);
    // The frame closes at the end without the edits.
    SetMessageDialogHandler([](const TMessageRequest& request) { return request.Buttons & mbNo ? mrNo : mrOk; });
}

// Every type that writes only the work area is an export: the question
// first, then the file, and the window keeps its design's name, caption and
// modified state (drawing files, pictures and designs alike).
TEST_F(DesignSavingEndToEndTest, SaveAsOfAWorkAreaKeepsTheDesignsNameForEveryTypeThatWritesOnlyTheArea)
{
    struct Case {
        int depth;
        const char* whole;
        std::vector<const char*> parts;
    };
    const Case cases[] = {
        { 8, "whole.vaz", { "part.svg", "part.vst", "part.png", "part.bmp", "part.vaz" } },
        { 24, "whole.tfc", { "part.svg", "part.jpg", "part.tif", "part.tfc" } },
    };
    startFrame();
    const QString question = MessageStrings.GetString(88);
    // A picture type's options dialog (JPEG quality) is taken as it comes.
    QTimer options;
    QObject::connect(&options, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    options.start(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whole);
        const QString folder = designs + QStringLiteral("/depth%1").arg(c.depth);
        ASSERT_TRUE(QDir().mkpath(folder));
        newSmallDesign(c.depth);
        ASSERT_NE(MainImageForm, nullptr);
        pickColour(9);
        stroke({ 10, 10 }, { 60, 60 });
        saveAs(folder + u'/' + QLatin1String(c.whole));
        ASSERT_EQ(MainImageForm->FileName, QLatin1String(c.whole));
        stroke({ 200, 150 }, { 230, 170 });
        ASSERT_TRUE(MainImageForm->Modified);
        selectArea({ 20, 20 }, { 100, 80 });
        TMainImageForm* design = MainImageForm;
        for (const char* part : c.parts) {
            SCOPED_TRACE(part);
            Messages.clear();
            SetMessageDialogHandler([&](const TMessageRequest& request) {
                Messages << request.Text;
                return request.Text == question ? mrOk : mrCancel;
            });
            saveAsByMenu(folder + u'/' + QLatin1String(part));
            EXPECT_TRUE(Messages.contains(question)) << Messages.join('\n').toStdString();
            EXPECT_TRUE(QFile::exists(folder + u'/' + QLatin1String(part)));
            ASSERT_EQ(MainImageForm, design);
            EXPECT_EQ(design->FileName, QLatin1String(c.whole));
            EXPECT_TRUE(design->windowTitle().contains(QLatin1String(c.whole))) << design->windowTitle().toStdString();
            ASSERT_EQ(MainForm->rztabctrlCanvas->count(), 1);
            EXPECT_EQ(MainForm->rztabctrlCanvas->tabToolTip(0), QLatin1String(c.whole)) << "the window's tab";
            EXPECT_TRUE(design->Modified);
        }
        // The window closes without its edits.
        SetMessageDialogHandler([](const TMessageRequest& request) { return request.Buttons & mbNo ? mrNo : mrOk; });
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_EQ(MainForm->MDIChildCount(), 0);
    }
}

// The size a design file's header gives (width and height after the magic,
// the version, the paper kind, its next byte and the DPI).
QSize sizeInFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize();
    const QByteArray bytes = file.read(16);
    auto i32 = [&bytes](int at) {
        return int32_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at + 2]) << 16
            | uint8_t(bytes[at + 3]) << 24);
    };
    return bytes.size() < 16 ? QSize() : QSize(i32(8), i32(12));
}

// A work area alone is written only by Save As: File > Save and Save at
// Close write the whole design over its own file.
TEST_F(DesignSavingEndToEndTest, SaveAndCloseWithAWorkAreaWriteTheWholeDesign)
{
    startFrame();
    newSmallDesign(8);
    pickColour(9);
    stroke({ 10, 10 }, { 60, 60 });
    const QString whole = designs + "/whole.vaz";
    saveAs(whole);
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("whole.vaz"));
    const QString question = MessageStrings.GetString(88);
    SetMessageDialogHandler([&](const TMessageRequest& request) {
        Messages << request.Text;
        return request.Buttons & mbYes ? mrYes : mrOk;
    });

    // File > Save with a work area drawn.
    stroke({ 200, 150 }, { 230, 170 });
    selectArea({ 20, 20 }, { 100, 80 });
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveItem));
    EXPECT_FALSE(Messages.contains(question)) << "nothing to ask: the design is saved";
    EXPECT_FALSE(MainImageForm->Modified);
    EXPECT_EQ(sizeInFile(whole), QSize(DesignWidth, DesignHeight));

    // Painted again, the area saved as a part of its own, then Ctrl+F4 with
    // Yes to saving the changes and to replacing the file.
    pickColour(10);
    stroke({ 30, 30 }, { 90, 70 });
    saveAsByMenu(designs + "/part.vaz");
    ASSERT_TRUE(Messages.contains(question)) << "Save As of the area asks";
    ASSERT_LT(sizeInFile(designs + "/part.vaz").width(), DesignWidth) << "the area alone";
    ASSERT_TRUE(MainImageForm->Modified);
    const std::vector<uint8_t> design = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
    Messages.clear();
    keysOnCanvas(Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(MainForm->MDIChildCount(), 0) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages.contains(MessageStrings.GetString(11) + QStringLiteral(" whole.vaz")));
    EXPECT_FALSE(Messages.contains(question));
    EXPECT_EQ(sizeInFile(whole), QSize(DesignWidth, DesignHeight)) << "the whole design, not the area";

    // Opened again, the file holds every pixel of the design as it was closed.
    reopenNewest();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(MainForm->MDIChildCount(), 1);
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("whole.vaz"));
    EXPECT_EQ(imagePixels(*MainImageForm->iMainImage->CurrentBitmap), design);
}

TEST_F(DesignSavingEndToEndTest, ATypedExtensionChoosesAnOfferedTypeAndAnyOtherIsKeptAsTheFiltersTypeWithANotice)
{
    startFrame();
    newSmallDesign(24);
    stroke({ 10, 10 }, { 60, 60 });
    // The filter stays on the design's own type, "Full Colors (*.tfc)".
    const struct {
        const char* typed;
        const char* written;
        const char* signature;  // the file's first bytes
        bool notice;
    } cases[] = {
        { "pal8_exp.png", "pal8_exp.png", "\x89PNG", false },
        { "plain.TFC", "plain.TFC", nullptr, false },
        { "d2.vaz", "d2.tfc", nullptr, true },  // a design type not offered at this depth
        { "notes.xyz", "notes.xyz.tfc", nullptr, true },
        { "named", "named.tfc", nullptr, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Messages.clear();
        saveAsByMenu(designs + "/" + c.typed);
        const QString written = designs + "/" + c.written;
        ASSERT_TRUE(QFile::exists(written)) << QDir(designs).entryList(QDir::Files).join(' ').toStdString();
        EXPECT_EQ(MainImageForm->FileName, QString::fromLatin1(c.written));
        if (c.signature) {
            QFile file(written);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.read(4).startsWith(c.signature));
        }
        if (c.notice) {
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_TRUE(Messages.front().contains(FileExtension(QString::fromLatin1(c.typed))));
            EXPECT_TRUE(Messages.front().contains(QString::fromLatin1(c.written))) << Messages.front().toStdString();
        } else {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(designs + "/pal8_exp.tfc"));
    EXPECT_FALSE(QFile::exists(designs + "/d2.vaz"));
    const QString eps = QStringLiteral("Encapsulated PostScript File (*.eps)");
    EXPECT_FALSE(offered.contains(eps)) << offered.join('|').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("PNG (*.png)")));

    newSmallDesign(8);
    Messages.clear();
    saveAsByMenu(designs + "/p1.png");
    EXPECT_TRUE(QFile::exists(designs + "/p1.png"));
    EXPECT_FALSE(QFile::exists(designs + "/p1.vaz"));
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("p1.png"));
    EXPECT_TRUE(offered.contains(eps));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(DesignSavingEndToEndTest, ADesignWithUseColourZeroIsCopiedPastedSavedAndOpenedAgain)
{
    startFrame();
    newSmallDesign(8);
    pickColour(9);
    stroke({ 10, 10 }, { 100, 100 });
    saveAs(designs + "/zero.vaz");
    ASSERT_TRUE(QFile::exists(designs + "/zero.vaz"));
    // The file's palette claims no colour in use: the use colour after the
    // 32-byte header and in the palette stream, and the colour count.
    {
        QFile file(designs + "/zero.vaz");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        for (const int at : { 32, 33, 38, 39, 40, 41 })
            bytes[at] = 0;
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    closeAndReopen();
    ASSERT_EQ(MainForm->MDIChildCount(), 1);
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("zero.vaz"));
    EXPECT_GE(MainImageForm->Palette->GetUseColor(), 1);

    // The whole design copied and pasted back onto itself.
    keysOnCanvas(Qt::Key_C, Qt::ControlModifier);
    keysOnCanvas(Qt::Key_V, Qt::ControlModifier);
    keysOnCanvas(Qt::Key_Return);
    const TPalette& palette = *MainImageForm->Palette;
    EXPECT_GE(palette.GetUseColor(), 1);
    EXPECT_LE(palette.GetUseColor(), 256);
    EXPECT_GT(palette.GetColorCount(), palette.GetUseColor() == 256 ? 255 : palette.GetUseColor());

    // Saved under a new name, closed and opened again.
    saveAsByMenu(designs + "/pasted.vaz");
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("pasted.vaz")) << Messages.join('\n').toStdString();
    closeAndReopen();
    ASSERT_EQ(MainForm->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("pasted.vaz"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(DesignSavingEndToEndTest, TablesAreSavedInTheUsersFolderAndAFolderThatCannotBeMadeIsNamed)
{
    startFrame();
    newSmallDesign(8);
    TAPTableForm* table = openTableWindow();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->Folder.startsWith(home + "/.config/")) << table->Folder.toStdString();
    saveTableAs(*table, QStringLiteral("t1"));
    EXPECT_TRUE(QFile::exists(table->Folder + "/t1.apt")) << Messages.join('\n').toStdString();
    EXPECT_EQ(table->Edit1->text(), QStringLiteral("t1.apt"));
    EXPECT_EQ(table->Edit1->selectedText(), QStringLiteral("t1.apt")) << "typing replaces the saved name";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAfter), Qt::LeftButton);

    // A treatment folder that cannot be made: the message says so and names
    // it, rather than blaming the name.
    const QString blocked = scratch.file("blocked");
    writeFile(blocked, QByteArray("not a folder"));
    TreatmentFolder = blocked + "/Treatment";
    table = openTableWindow();
    ASSERT_NE(table, nullptr);
    saveTableAs(*table, QStringLiteral("t2"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.front().startsWith(GetMessageText(ErrCreateFile))) << Messages.front().toStdString();
    EXPECT_TRUE(Messages.front().contains(TreatmentFolder)) << Messages.front().toStdString();
}

TEST_F(DesignSavingEndToEndTest, PrinterSetupWithoutASystemPrinterChoosesAPdfFileKeptForTheNextRun)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a system printer is installed";
    startFrame();
    const QString pdf = scratch.file("sheets.pdf");
    QString shown;
    int setups = 0;
    auto answer = [&](bool choose) {
        MainForm->ExecModal = [&, choose](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            ++setups;
            auto* file = print->findChild<QLineEdit*>("filename");
            EXPECT_NE(file, nullptr);
            if (!file)
                return int(QDialog::Rejected);
            shown = file->text();
            if (!choose)
                return int(QDialog::Rejected);
            QTimer::singleShot(0, print, [print, file, &pdf] {
                file->setText(pdf);
                print->accept();
            });
            return dialog.exec();
        };
    };
    answer(true);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FPrinterSetupItem));
    answerDialogs(*MainForm);
    EXPECT_EQ(setups, 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Printer().outputFileName(), pdf);

    // The next run starts with no file named; the set-up shows the kept one.
    Printer().setOutputFileName(QString());
    answer(false);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FPrinterSetupItem));
    answerDialogs(*MainForm);
    EXPECT_EQ(setups, 2);
    EXPECT_EQ(shown, pdf);
}

TEST_F(DesignSavingEndToEndTest, WithoutLumoraHomeTheFrameShowsItsTextsAndWithoutResourcesItSaysSo)
{
    const QByteArray saved = qgetenv("LUMORA_HOME");
    unsetenv("LUMORA_HOME");
    startFrame();
    EXPECT_FALSE(MainForm->FileItem->title().remove(u'&').trimmed().isEmpty());
    EXPECT_FALSE(MainForm->FSaveAsItem->text().remove(u'&').trimmed().isEmpty());
    closeFrame(MainForm);
    delete MainForm;

    ScratchDir empty;
    setenv("LUMORA_HOME", QFile::encodeName(empty.path()).constData(), 1);
    Messages.clear();
    EXPECT_EQ(StartFrame(QString()), nullptr);
    setenv("LUMORA_HOME", saved.constData(), 1);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.front().contains("resources")) << Messages.front().toStdString();
    EXPECT_TRUE(Messages.front().contains(empty.path())) << Messages.front().toStdString();
}

TEST_F(DesignSavingEndToEndTest, SaveAsWritesAVectorStyleFileAndAFailedOneLeavesNoneOrTheOld)
{
    startFrame();
    newSmallDesign(24);
    const int32_t key = MainImageForm->iMainImage->CurrentBitmap->LayerKey;
    // Two objects on the design; the thumbnail shows them on white.
    auto line = [key](QPointF a, QPointF b) {
        auto object = std::make_unique<TVecData>(key);
        object->Count = 1;
        object->ResizePoints(object->PointCountForKind());
        for (int i = 0; i < 4; ++i)
            object->Points[size_t(i)] = a + (b - a) * i / 3;
        object->LineWidth = 4;
        object->LineColor = 0x0000FF;
        object->UpdateBounds();
        return object;
    };
    MainImageForm->VectorObjects().push_back(line({ 20, 20 }, { 200, 150 }));
    MainImageForm->VectorObjects().push_back(line({ 20, 150 }, { 200, 20 }));
    auto saveAsStyle = [this](const QString& path) {
        MainForm->ExecModal = [path](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            const QString filter = QStringLiteral("Lumora Vector File (*.vst)");
            EXPECT_TRUE(files->nameFilters().contains(filter)) << files->nameFilters().join('|').toStdString();
            files->selectNameFilter(filter);
            QTimer::singleShot(0, files, [files, path] {
                files->findChild<QLineEdit*>("fileNameEdit")->setText(path);
                static_cast<QDialog*>(files)->accept();
            });
            return dialog.exec();
        };
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
        answerDialogs(*MainForm);
    };

    const QString designName = MainImageForm->FileName;
    saveAsStyle(designs + "/motif");
    const QString saved = designs + "/motif.vst";
    ASSERT_TRUE(QFileInfo::exists(saved)) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // The style file holds no raster: the window stays the design.
    EXPECT_EQ(MainImageForm->FileName, designName);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TPalette palette;
    DesignFileHeader header;
    ASSERT_EQ(LoadVector(file, palette, header), NoError);
    EXPECT_EQ(CanvasSizeWidth(header.CanvasSize), DesignWidth);
    // The thumbnail (80 x 100, 24 bits) ends right before the tag version:
    // white but for the lines.
    const qint64 blockAt = file.pos();
    TVecList back;
    TVstLoadTarget target;
    target.List = &back;
    TVstLoadResult result;
    ASSERT_TRUE(LoadVectorObjects(file, target, result));
    EXPECT_EQ(back.size(), 2u);
    ASSERT_TRUE(file.seek(0));
    const QByteArray first = file.readAll();
    int dark = 0;
    for (qint64 i = blockAt - 4 - 24000; i < blockAt - 4; ++i)
        dark += uint8_t(first[qsizetype(i)]) < 128;
    EXPECT_GT(dark, 20) << "the lines show in the thumbnail";
    EXPECT_LT(dark, 24000 / 2) << "on white";
    file.close();

    // A folder the file cannot be made in: the message, no file.
    const QString locked = scratch.file("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    {
        ReadDenied denied(locked);
        ASSERT_TRUE(denied.Denied());
        saveAsStyle(locked + "/motif");
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().startsWith(GetMessageText(ErrCreateFile))) << Messages.first().toStdString();
    Messages.clear();

    // The disk full half way: the write failure, and the old file as it was.
    MainImageForm->VectorObjects().pop_back();
    SetAtomicWriteBudget(3000);
    saveAsStyle(designs + "/motif");
    SetAtomicWriteBudget(-1);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().startsWith(GetMessageText(ErrWriteFile))) << Messages.first().toStdString();
    QFile after(saved);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), first);
    EXPECT_EQ(QDir(designs).entryList(QDir::Files | QDir::Hidden), QStringList { "motif.vst" });
}

// A whole design (no work area) saved as a type that cannot hold it all (the
// drawing files, which hold no raster; a picture of a design with layers) is
// an export: the window keeps its design's name, tab and modified mark, and
// Close still asks. A picture of a one-layer design takes its name, as before.
TEST_F(DesignSavingEndToEndTest, SaveAsOfAWholeDesignToATypeThatCannotHoldItKeepsTheDesignsName)
{
    struct Case {
        int depth;
        const char* whole;
        const char* exported;
        bool secondLayer;
        bool keepsName;
    };
    const Case cases[] = {
        { 8, "whole.vaz", "drawing.svg", false, true },
        { 8, "whole.vaz", "drawing.vst", false, true },
        { 24, "whole.tfc", "drawing.svg", false, true },
        { 8, "whole.vaz", "layers.png", true, true },
        { 8, "whole.vaz", "flat.png", false, false },
    };
    startFrame();
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exported);
        const QString folder = designs + QStringLiteral("/whole%1").arg(++run);
        ASSERT_TRUE(QDir().mkpath(folder));
        newSmallDesign(c.depth);
        pickColour(9);
        stroke({ 10, 10 }, { 60, 60 });
        if (c.secondLayer) {
            if (!LayerForm || !LayerForm->isVisible())
                clickMenuItem(*MainForm, frameMenu(*MainForm, "ViewItem"), frameItem(*MainForm, "VLayerItem"));
            ASSERT_NE(LayerForm, nullptr);
            QTimer::singleShot(0, [] {
                if (auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget()))
                    dialog->accept();
            });
            QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
            ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 2);
        }
        saveAs(folder + u'/' + QLatin1String(c.whole));
        ASSERT_EQ(MainImageForm->FileName, QLatin1String(c.whole));
        stroke({ 200, 150 }, { 230, 170 });
        ASSERT_TRUE(MainImageForm->Modified);
        TMainImageForm* design = MainImageForm;
        saveAsByMenu(folder + u'/' + QLatin1String(c.exported));
        EXPECT_TRUE(QFile::exists(folder + u'/' + QLatin1String(c.exported)));
        ASSERT_EQ(MainImageForm, design);
        const QString name = QLatin1String(c.keepsName ? c.whole : c.exported);
        EXPECT_EQ(design->FileName, name);
        EXPECT_EQ(design->Modified, c.keepsName);
        EXPECT_EQ(MainForm->rztabctrlCanvas->tabToolTip(MainForm->rztabctrlCanvas->currentIndex()), name);
        SetMessageDialogHandler([](const TMessageRequest& request) { return request.Buttons & mbNo ? mrNo : mrOk; });
        Messages.clear();
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The one Save dialog the frame keeps holds the name last typed there for
// another design: File > Save and the autosave of a design not named yet
// propose that design's own name, never the other's.
TEST_F(DesignSavingEndToEndTest, SaveAndAutosaveProposeTheDesignsOwnName)
{
    startFrame();
    newSmallDesign(8);
    saveAsByMenu(designs + "/other.vaz");
    ASSERT_TRUE(QFile::exists(designs + "/other.vaz"));
    newSmallDesign(8);
    const QString own = MainImageForm->FileName;
    ASSERT_NE(own, QStringLiteral("other.vaz"));
    QStringList proposed;
    MainForm->ExecModal = [&proposed](QDialog& dialog) {
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            proposed << name->text();
        return int(QDialog::Rejected);
    };
    keysOnCanvas(Qt::Key_S, Qt::ControlModifier);
    MainForm->AutoSave = true;
    QMetaObject::invokeMethod(MainForm->AutosaveTimer, "timeout");
    QCoreApplication::processEvents();
    answerDialogs(*MainForm);
    EXPECT_EQ(proposed, (QStringList { own, own }));
    EXPECT_EQ(MainImageForm->FileName, own);
}

// A design reopened from its file (File > Reopen) is named by its first
// autosave in its own folder under its own name, so that accepting the
// proposal writes the designer's file, not a copy in another folder.
TEST_F(DesignSavingEndToEndTest, TheFirstAutosaveOfAReopenedDesignProposesItsOwnFile)
{
    startFrame();
    newSmallDesign(8);
    const QString own = designs + "/own";
    ASSERT_TRUE(QDir().mkpath(own));
    const QString path = own + "/reopened.vaz";
    saveAsByMenu(path);
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const QList<QAction*> recent = MainForm->FReopenItem->actions();
    ASSERT_FALSE(recent.isEmpty());
    ASSERT_TRUE(clickSubmenuItem(*MainForm, MainForm->FileItem, { MainForm->FReopenItem }, recent.front()));
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(9);
    stroke({ 10, 10 }, { 60, 60 });
    ASSERT_TRUE(MainImageForm->Modified);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QString folder, name;
    MainForm->ExecModal = [&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        folder = files->directory().absolutePath();
        if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name = edit->text();
        // The proposal taken as it stands (the dialog's own "replace?"
        // answered yes).
        files->selectFile(QDir(folder).filePath(name));
        return int(QDialog::Accepted);
    };
    MainForm->AutoSave = true;
    QMetaObject::invokeMethod(MainForm->AutosaveTimer, "timeout");
    QCoreApplication::processEvents();
    answerDialogs(*MainForm);
    MainForm->AutoSave = false;
    EXPECT_EQ(QDir(folder).canonicalPath(), QDir(own).canonicalPath());
    EXPECT_EQ(name, QStringLiteral("reopened.vaz"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(file.readAll(), before) << "the designer's own file holds the stroke";
    EXPECT_FALSE(MainImageForm->Modified);
}

// The autosave waits while a stroke is under way: a tick during the stroke
// writes nothing and asks nothing (a question would cut the stroke short);
// the save, or its question for a design not named yet, comes within a
// second of the release.
TEST_F(DesignSavingEndToEndTest, AutosaveWaitsForTheStrokeUnderWay)
{
    startFrame();
    newSmallDesign(8);
    const QString path = designs + "/stroke.vaz";
    const auto contentOf = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    int dialogs = 0;
    MainForm->ExecModal = [&](QDialog& dialog) {
        ++dialogs;
        return typeIntoFileDialog(dialog, path);
    };
    MainForm->AutoSave = true;
    pickColour(9);
    VQLayerImage& view = *MainImageForm->iMainImage;
    const auto at = [&](const QPoint& p) { return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y())); };
    for (const int row : { 10, 80 }) {
        SCOPED_TRACE(row == 10 ? "not named yet" : "named by the first autosave");
        const QByteArray before = contentOf();
        const int asked = dialogs;
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at({ 10, row }));
        QTest::mouseMove(&view, at({ 30, row + 20 }));
        QMetaObject::invokeMethod(MainForm->AutosaveTimer, "timeout");
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs, asked) << "asked in the middle of the stroke";
        EXPECT_EQ(contentOf(), before) << "written in the middle of the stroke";
        QTest::mouseMove(&view, at({ 60, row + 50 }));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at({ 60, row + 50 }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return contentOf() != before; }, 3000)) << "saved after the release";
        EXPECT_FALSE(MainImageForm->Modified);
    }
    EXPECT_EQ(dialogs, 1) << "one question, for the name";

    // A press whose release went to another window: the next move over the
    // design without a button held lets the autosave run.
    const QByteArray before = contentOf();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at({ 10, 150 }));
    QTest::mouseMove(&view, at({ 40, 170 }));
    QMouseEvent hover(QEvent::MouseMove, at({ 50, 170 }), view.mapToGlobal(at({ 50, 170 })), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &hover);
    QMetaObject::invokeMethod(MainForm->AutosaveTimer, "timeout");
    EXPECT_TRUE(QTest::qWaitFor([&] { return contentOf() != before; }, 3000)) << "the autosave waited on";
    MainForm->AutoSave = false;
}

// A one-layer design saved as a picture takes the picture's name; the
// autosave never writes a design over that picture but asks for a design
// name first, as File > Save does.
TEST_F(DesignSavingEndToEndTest, AutosaveOfADesignNamedAfterAPictureAsksForADesignName)
{
    startFrame();
    newSmallDesign(8);
    pickColour(9);
    stroke({ 10, 10 }, { 60, 60 });
    saveAsByMenu(designs + "/flat.png");
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("flat.png"));
    QFile png(designs + "/flat.png");
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray picture = png.readAll();
    png.close();
    stroke({ 200, 150 }, { 230, 170 });
    ASSERT_TRUE(MainImageForm->Modified);

    QStringList proposed;
    MainForm->ExecModal = [&proposed](QDialog& dialog) {
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            proposed << name->text();
        return int(QDialog::Rejected);
    };
    MainForm->AutoSave = true;
    QMetaObject::invokeMethod(MainForm->AutosaveTimer, "timeout");
    QCoreApplication::processEvents();
    answerDialogs(*MainForm);
    EXPECT_EQ(proposed, QStringList { QStringLiteral("flat.vaz") });
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(png.readAll(), picture);
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("flat.png"));
    EXPECT_TRUE(MainImageForm->Modified);
}

// A damaged design that fails to open leaves the design the user was on
// active (not the first tab), so the next edit goes where it is meant to.
TEST_F(DesignSavingEndToEndTest, AFailedOpenLeavesTheDesignTheUserWasOnActive)
{
    startFrame();
    newSmallDesign(8);
    saveAs(designs + "/sound.vaz");
    QFile sound(designs + "/sound.vaz");
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray bytes = sound.readAll();
    sound.close();
    QFile damaged(designs + "/damaged.vaz");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes.left(bytes.size() * 2 / 3));
    damaged.close();
    newSmallDesign(8);
    newSmallDesign(24);
    ASSERT_EQ(MainForm->MDIChildCount(), 3);
    QTabBar* tabs = MainForm->rztabctrlCanvas;
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QCoreApplication::processEvents();
    TMainImageForm* chosen = MainImageForm;
    ASSERT_EQ(tabs->currentIndex(), 1);

    Messages.clear();
    MainForm->ExecModal = [this](QDialog& dialog) {
        return fmtest::runShown(dialog, [this](TFileManagerForm& form) { fmtest::typeFolder(form, designs + "/damaged.vaz"); });
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FManagerItem));
    answerDialogs(*MainForm);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Messages.isEmpty()) << "the failure is told";
    ASSERT_EQ(MainForm->MDIChildCount(), 3);
    EXPECT_EQ(MainImageForm, chosen);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(MainForm->ClientArea->activeSubWindow() ? MainForm->ClientArea->activeSubWindow()->widget() : nullptr,
        static_cast<QWidget*>(chosen));
}

// Close > Yes on a changed design saves it over its own file as Save does,
// without a second question; a second start with that file while the first
// question is open brings the window up instead of opening a stale copy, and
// opens the saved file once the close has finished. A close given up by
// Cancel keeps the design and drops the second start's request.
TEST_F(DesignSavingEndToEndTest, CloseYesSavesOverTheDesignsOwnFileUnaskedAndASecondStartOpensItAfter)
{
    startFrame();
    newSmallDesign(8);
    pickColour(9);
    stroke({ 10, 10 }, { 60, 60 });
    const QString path = designs + "/own.vaz";
    saveAs(path);
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("own.vaz"));
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray saved = before.readAll();
    before.close();
    stroke({ 200, 150 }, { 230, 170 });
    ASSERT_TRUE(MainImageForm->Modified);
    TMainImageForm* own = MainImageForm;
    newSmallDesign(24);
    MainForm->ClientArea->setActiveSubWindow(subWindowOf(own));
    ASSERT_EQ(MainImageForm, own);
    const int windows = MainForm->MDIChildCount();

    const QString question = MessageStrings.GetString(11) + QStringLiteral(" own.vaz");
    int windowsWhileAsked = -1;
    Messages.clear();
    SetMessageDialogHandler([&](const TMessageRequest& request) {
        Messages << request.Text;
        if (request.Text != question)
            return mrNo;
        MainForm->WMCopyData(0, path);
        QCoreApplication::processEvents();
        windowsWhileAsked = MainForm->MDIChildCount();
        return mrYes;
    });
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages, QStringList { question }) << Messages.join('\n').toStdString();
    EXPECT_EQ(windowsWhileAsked, windows) << "no second copy of the design";
    EXPECT_EQ(MainForm->MDIChildCount(), windows) << "the second start's file opens after the close";
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("own.vaz"));
    EXPECT_FALSE(MainImageForm->Modified);
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_NE(after.readAll(), saved) << "the edit is in the design's file";

    // Cancel: the design stays and nothing more opens, then or at a later
    // close.
    stroke({ 20, 150 }, { 60, 170 });
    ASSERT_TRUE(MainImageForm->Modified);
    bool cancelled = false;
    Messages.clear();
    SetMessageDialogHandler([&](const TMessageRequest& request) {
        Messages << request.Text;
        if (request.Text != question || cancelled)
            return mrNo;
        cancelled = true;
        MainForm->WMCopyData(0, path);
        QCoreApplication::processEvents();
        return mrCancel;
    });
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QCoreApplication::processEvents();
    EXPECT_EQ(MainForm->MDIChildCount(), windows);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages, (QStringList { question, question })) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainForm->MDIChildCount(), windows - 1) << "a given-up close drops the request";
    SetMessageDialogHandler([](const TMessageRequest& request) { return request.Buttons & mbNo ? mrNo : mrOk; });
}

// While the auto repeat runs the canvas shows the repeat window and the rest
// of the design waits aside: Save As writes the whole design with the unit's
// edits in place, and so does Save after a further edit; the repeat carries
// on as it was. A unit small for the
// design keeps the design's size; a large one makes the repeat canvas grow.
TEST_F(DesignSavingEndToEndTest, SaveAsDuringAnAutoRepeatWritesTheWholeDesign)
{
    startFrame();
    newSmallDesign(8);
    pickColour(9);
    stroke({ 150, 110 }, { 230, 170 });
    SetMessageDialogHandler([](const TMessageRequest& request) { return request.Buttons & mbNo ? mrNo : mrOk; });
    const struct {
        QPoint from, to;
        const char* file;
    } cases[] = { { { 40, 40 }, { 80, 70 }, "rep.vaz" }, { { 20, 20 }, { 170, 120 }, "grown.vaz" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QSize size(MainImageForm->iMainImage->CurrentBitmap->Width, MainImageForm->iMainImage->CurrentBitmap->Height);
        ASSERT_NO_FATAL_FAILURE(selectArea(c.from, c.to));
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAutoRepeat), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(MainImageForm->IsRepeat);
        const TileRect unit = MainImageForm->RepeatRect;
        pickColour(12);
        stroke({ unit.left + 5, unit.top + 5 }, { unit.right - 5, unit.bottom - 5 });
        const std::vector<uint8_t> shown = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);

        saveAsByMenu(designs + u'/' + QLatin1String(c.file));
        ASSERT_TRUE(QFile::exists(designs + u'/' + QLatin1String(c.file)));
        EXPECT_TRUE(MainImageForm->IsRepeat);
        EXPECT_TRUE(imagePixels(*MainImageForm->iMainImage->CurrentBitmap) == shown) << "the repeat view stays";
        // Another edit of the unit, then File > Save over the same file.
        pickColour(14);
        stroke({ unit.left + 5, unit.bottom - 5 }, { unit.right - 5, unit.top + 5 });
        ASSERT_TRUE(MainImageForm->Modified);
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveItem));
        answerDialogs(*MainForm);
        EXPECT_FALSE(MainImageForm->Modified);
        EXPECT_TRUE(MainImageForm->IsRepeat);

        ASSERT_NE(AutoRepeatForm, nullptr);
        QTest::mouseClick(AutoRepeatForm->rzbtStop, Qt::LeftButton);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(MainImageForm->IsRepeat);
        TUnionBitmap& after = *MainImageForm->iMainImage->CurrentBitmap;
        ASSERT_EQ(QSize(after.Width, after.Height), size);
        const std::vector<uint8_t> design = imagePixels(after);
        ASSERT_NE(std::count(design.begin(), design.end(), uint8_t(14)), 0) << "the unit's edits came back";

        ASSERT_NO_FATAL_FAILURE(closeAndReopen());
        ASSERT_NE(MainImageForm, nullptr);
        ASSERT_EQ(MainImageForm->FileName, QLatin1String(c.file));
        EXPECT_TRUE(imagePixels(*MainImageForm->iMainImage->CurrentBitmap) == design) << "the file holds the whole design";
        MainImageForm->SetZoom(1, 1);
    }
}

// Yes to the close question of a design whose repeat still runs writes the
// whole design with the unit's edits, at the design's own size.
TEST_F(DesignSavingEndToEndTest, CloseYesDuringAnAutoRepeatWritesTheWholeDesign)
{
    startFrame();
    newSmallDesign(8);
    pickColour(9);
    stroke({ 150, 110 }, { 230, 170 });
    saveAs(designs + "/closed.vaz");
    ASSERT_FALSE(MainImageForm->Modified);
    ASSERT_NO_FATAL_FAILURE(selectArea({ 40, 40 }, { 80, 70 }));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAutoRepeat), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(MainImageForm->IsRepeat);
    const TileRect unit = MainImageForm->RepeatRect;
    pickColour(12);
    stroke({ unit.left + 5, unit.top + 5 }, { unit.right - 5, unit.bottom - 5 });

    SetMessageDialogHandler([](const TMessageRequest& request) { return request.Buttons & mbYes ? mrYes : mrOk; });
    ASSERT_NO_FATAL_FAILURE(closeAndReopen());
    SetMessageDialogHandler([](const TMessageRequest& request) { return request.Buttons & mbNo ? mrNo : mrOk; });
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("closed.vaz"));
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_EQ(QSize(image.Width, image.Height), QSize(DesignWidth, DesignHeight));
    const std::vector<uint8_t> pixels = imagePixels(image);
    EXPECT_EQ(pixels[size_t(140) * size_t(image.Width) + 190], 9) << "the design outside the repeat window";
    EXPECT_EQ(pixels[size_t(unit.top + 5 + (unit.height() - 10) / 2) * size_t(image.Width) + size_t(unit.left + 5 + (unit.width() - 10) / 2)], 12)
        << "the unit's edit";
}

} // namespace savinge2e
