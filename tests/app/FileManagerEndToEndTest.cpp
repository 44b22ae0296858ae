// File > File Manager in the running program: a folder typed into the path
// box, files copied, renamed and trashed by keys, a design read by the popup
// and by a double click into new document windows.
#include "FreshAccount.h"
#include "filemanager/FileManagerDriver.h"

#include "files/DesignSave.h"
#include "colour/Palette.h"
#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "platform/IniFile.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace lumora::test;

namespace {

class FileManagerEndToEndTest : public FreshAccountTest {
protected:
    void typeFolder(TFileManagerForm& form, const QString& folder)
    {
        QLineEdit* path = form.PathComboBox->lineEdit();
        path->selectAll();
        QTest::keyClicks(path, folder);
        QTest::keyClick(path, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Opens File > File Manager and lets act drive it.
    void fileManager(TMainForm& frame, const std::function<void(TFileManagerForm&)>& act)
    {
        frame.ExecModal = [act](QDialog& dialog) { return fmtest::runShown(dialog, act); };
        frame.FManagerItem->trigger();
        frame.ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
        QApplication::processEvents();
    }
};

TEST_F(FileManagerEndToEndTest, FilesAreCopiedRenamedTrashedAndReadByInput)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    const QString designs = home + "/designs";
    const QString other = home + "/other";
    ASSERT_TRUE(QDir().mkpath(designs));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_EQ(SaveToFile(MainImageForm->DesignRecord(), designs, "flower.vaz", 2, ftVaz), NoError);
    ASSERT_EQ(SaveToFile(MainImageForm->DesignRecord(), designs, "leaf.vaz", 2, ftVaz), NoError);
    MainImageForm->TakeDesignRecord();
    const TMessageDialogHandler answering = SetMessageDialogHandler([this](const TMessageRequest& request) {
        Messages << request.Text;
        return request.Buttons & mbYes ? mrYes : mrOk;
    });

    // copy to another folder, rename there with F2, trash the original
    fileManager(*frame, [&](TFileManagerForm& form) {
        typeFolder(form, designs);
        ASSERT_EQ(form.ItemCount(), 2) << form.TreePath().toStdString();
        fmtest::click(form, "leaf.vaz");
        fmtest::key(form, Qt::Key_C, Qt::ControlModifier);
        typeFolder(form, other);
        fmtest::key(form, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(form.ItemCount(), 1);
        fmtest::click(form, "leaf.vaz");
        fmtest::key(form, Qt::Key_F2);
        form.Input->clear();
        QTest::keyClicks(form.Input, "petal");
        QTest::keyClick(form.Input, Qt::Key_Return);
        typeFolder(form, designs);
        fmtest::click(form, "leaf.vaz");
        fmtest::key(form, Qt::Key_Delete);
        EXPECT_EQ(form.ItemCount(), 1);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_TRUE(QFileInfo::exists(other + "/petal.vaz"));
    EXPECT_FALSE(QFileInfo::exists(other + "/leaf.vaz"));
    EXPECT_FALSE(QFileInfo::exists(designs + "/leaf.vaz"));
    EXPECT_TRUE(QFileInfo::exists(home + "/.local/share/Trash/files/leaf.vaz"));
    EXPECT_EQ(frame->MDIChildCount(), 1);

    // the popup's "Load (256 Colors)" and a double click each open a window
    fileManager(*frame, [&](TFileManagerForm& form) {
        typeFolder(form, other);
        fmtest::click(form, "petal.vaz");
        QAbstractItemView* list = fmtest::listOf(form);
        // Chooses the item once the popup shows, however long the click takes
        // to open it on a loaded machine; the timer dies with this block.
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, &form, [&form, &chooser] {
            QMenu* menu = form.PopupMenuVazFile;
            if (!menu->isVisible())
                return;
            chooser.stop();
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                menu->actionGeometry(form.Load256Colors1).center());
        });
        chooser.start(10);
        // A right click: the press selects, the context-menu event opens the popup.
        const QPoint at = fmtest::pointOf(form, "petal.vaz");
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menuEvent);
        EXPECT_TRUE(QTest::qWaitFor([&chooser] { return !chooser.isActive(); }, 10000)) << "the popup never showed";
        QTest::qWait(200);
    });
    ASSERT_EQ(frame->MDIChildCount(), 2) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->FileName, "petal.vaz");
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel, 8);

    fileManager(*frame, [&](TFileManagerForm& form) {
        typeFolder(form, designs);
        fmtest::doubleClick(form, "flower.vaz");
    });
    ASSERT_EQ(frame->MDIChildCount(), 3) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->FileName, "flower.vaz");
    SetMessageDialogHandler(answering);
}

// A designer's folder of both design kinds and a damaged file, listed in the
// report view as a user left it.
class FileManagerTypingEndToEndTest : public FileManagerEndToEndTest {
protected:
    void SetUp() override
    {
        FileManagerEndToEndTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        designs = home + "/designs";
        ASSERT_TRUE(QDir().mkpath(designs));
        newDesign(*frame, 8);
        ASSERT_EQ(SaveToFile(MainImageForm->DesignRecord(), designs, "flower.vaz", 2, ftVaz), NoError);
        MainImageForm->TakeDesignRecord();
        newDesign(*frame, 24);
        ASSERT_EQ(SaveToFile(MainImageForm->DesignRecord(), designs, "rose.tfc", 2, ftTfc), NoError);
        MainImageForm->TakeDesignRecord();
        QFile damaged(designs + "/note.vaz");
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        ASSERT_EQ(damaged.write(QByteArray(4608, 'x')), 4608);
        damaged.close();
        platform::TIniFile ini(UserDezudezFile(QStringLiteral("Main.ini")));
        ini.WriteInteger(QStringLiteral("FileManager"), QStringLiteral("ViewType"), 3);
        ASSERT_TRUE(ini.UpdateFile());
        openBefore = frame->MDIChildCount();
    }
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    TMainForm* frame = nullptr;
    QString designs;
    int openBefore = 0;
};

TEST_F(FileManagerTypingEndToEndTest, BothDesignKindsAreListedWithTheirSizesInKilobytes)
{
    QStringList names;
    QString size;
    fileManager(*frame, [&](TFileManagerForm& form) {
        typeFolder(form, designs);
        for (int row = 0; row < form.ItemCount(); ++row)
            names << form.ItemCaption(row);
        const int row = fmtest::rowOf(form, "note.vaz");
        ASSERT_GE(row, 0);
        size = form.Items->item(row, 1)->text();
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    names.sort();
    EXPECT_EQ(names, QStringList({ "flower.vaz", "note.vaz", "rose.tfc" }));
    EXPECT_EQ(size, QStringLiteral("4.608KB"));
}

TEST_F(FileManagerTypingEndToEndTest, TypedPathsNavigateAndOpen)
{
    // A file's full path in the Path box and Enter opens it.
    fileManager(*frame, [&](TFileManagerForm& form) { typeFolder(form, designs + "/rose.tfc"); });
    ASSERT_EQ(frame->MDIChildCount(), openBefore + 1) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->FileName, "rose.tfc");

    // A folder's path and Open shows the folder; a name typed and Open opens it.
    QString shown;
    fileManager(*frame, [&](TFileManagerForm& form) {
        typeInto(form.PathComboBox->lineEdit(), designs);
        QTest::mouseClick(form.rztbRead, Qt::LeftButton);
        QApplication::processEvents();
        shown = form.TreePath();
        typeInto(form.Input, "flower.vaz");
        QTest::mouseClick(form.rztbRead, Qt::LeftButton);
        QApplication::processEvents();
    });
    EXPECT_EQ(QDir(shown), QDir(designs));
    ASSERT_EQ(frame->MDIChildCount(), openBefore + 2) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->FileName, "flower.vaz");

    // A file's full path in the Path box and Open opens it too.
    fileManager(*frame, [&](TFileManagerForm& form) {
        typeInto(form.PathComboBox->lineEdit(), designs + "/rose.tfc");
        QTest::mouseClick(form.rztbRead, Qt::LeftButton);
        QApplication::processEvents();
    });
    EXPECT_EQ(frame->MDIChildCount(), openBefore + 3) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(FileManagerTypingEndToEndTest, AFailedOpenLeavesTheWindowOpenAtItsFolder)
{
    bool stayed = false;
    QString folder;
    fileManager(*frame, [&](TFileManagerForm& form) {
        typeFolder(form, designs);
        fmtest::doubleClick(form, "note.vaz");
        stayed = form.isVisible() && form.result() != QDialog::Accepted;
        folder = form.TreePath();
        // Then the good file of the same folder.
        fmtest::doubleClick(form, "flower.vaz");
    });
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(QDir(folder), QDir(designs));
    ASSERT_EQ(frame->MDIChildCount(), openBefore + 1);
    EXPECT_EQ(MainImageForm->FileName, "flower.vaz");
}

// Damaged files of several kinds, double-clicked one after another: each
// message names its own file.
TEST_F(FileManagerTypingEndToEndTest, EachFileThatCannotBeReadIsNamedInItsMessage)
{
    QFile whole(designs + "/flower.vaz");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray flower = whole.readAll();
    const std::pair<const char*, QByteArray> damaged[] = {
        { "leaf.tfc", QByteArray(4608, 'y') },
        { "cut.vaz", flower.left(flower.size() / 2) },
    };
    for (const auto& [name, bytes] : damaged) {
        QFile file(designs + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const QStringList names { "note.vaz", "leaf.tfc", "cut.vaz" };
    Messages.clear();
    fileManager(*frame, [&](TFileManagerForm& form) {
        typeFolder(form, designs);
        for (const QString& name : names)
            fmtest::doubleClick(form, name);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    ASSERT_EQ(Messages.size(), names.size()) << Messages.join('\n').toStdString();
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_TRUE(Messages[i].endsWith("\n" + names[i])) << Messages[i].toStdString();
    EXPECT_EQ(frame->MDIChildCount(), openBefore);
}

// A design the user may not read, double-clicked: the file manager says so,
// rather than calling it damaged, and no window opens.
// A place kept from a larger screen (or one the window was dragged to)
// brings the file manager back inside the screen's available area, shrunk
// where it is larger, when the palette's button opens it.
TEST_F(FileManagerEndToEndTest, OpensInsideTheScreenWhateverPlaceWasKept)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const QRect area = frame->screen()->availableGeometry();
    struct Kept {
        int left, top, width, height;
    };
    const Kept cases[] = {
        { (1920 - 834) / 2, (1080 - 647) / 2, 834, 647 },  // centred on a 1920 x 1080 screen
        { area.right() - 100, area.bottom() - 50, 400, 300 },  // dragged to the corner
        { -300, -200, 500, 400 },  // past the top left
        { 10, 10, area.width() + 400, area.height() + 300 },  // larger than the screen
    };
    for (const Kept& kept : cases) {
        platform::TIniFile ini(UserDezudezFile(QStringLiteral("Main.ini")));
        const QString section = QStringLiteral("FileManager");
        ini.WriteInteger(section, QStringLiteral("FormLeft"), kept.left);
        ini.WriteInteger(section, QStringLiteral("FormTop"), kept.top);
        ini.WriteInteger(section, QStringLiteral("FormWidth"), kept.width);
        ini.WriteInteger(section, QStringLiteral("FormHeight"), kept.height);
        ASSERT_TRUE(ini.UpdateFile());
        QRect shown;
        frame->ExecModal = [&shown](QDialog& dialog) {
            return fmtest::runShown(dialog, [&shown](TFileManagerForm& form) { shown = form.frameGeometry(); });
        };
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFile), Qt::LeftButton);
        frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(shown)) << kept.left << ", " << kept.top << " " << kept.width << " x " << kept.height
                                          << ": shown at " << shown.x() << ", " << shown.y() << " " << shown.width()
                                          << " x " << shown.height();
    }
}

TEST_F(FileManagerEndToEndTest, AFileTheUserMayNotReadIsReportedAsSuch)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    const QString designs = home + "/designs";
    ASSERT_TRUE(QDir().mkpath(designs));
    ASSERT_EQ(SaveToFile(MainImageForm->DesignRecord(), designs, "locked.vaz", 2, ftVaz), NoError);
    MainImageForm->TakeDesignRecord();
    const int windows = frame->MDIChildCount();
    Messages.clear();
    fileManager(*frame, [&](TFileManagerForm& form) {
        typeFolder(form, designs);
        ASSERT_GE(fmtest::rowOf(form, "locked.vaz"), 0) << form.ItemCount();
        ReadDenied denied(designs + "/locked.vaz");
        ASSERT_TRUE(denied.Denied());
        fmtest::doubleClick(form, "locked.vaz");
    });
    EXPECT_EQ(Messages, QStringList({ GetMessageText(ErrFileNoPermission) + "\nlocked.vaz" }));
    EXPECT_EQ(frame->MDIChildCount(), windows);
}

// Large view: a landscape picture keeps its proportions in its thumbnail, and
// a damaged design is listed, marked as unreadable, rather than left out.
TEST_F(FileManagerEndToEndTest, LargeViewKeepsProportionsAndMarksDamagedDesigns)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const QString pictures = home + "/pictures";
    ASSERT_TRUE(QDir().mkpath(pictures));
    QImage wide(400, 100, QImage::Format_RGB888);
    wide.fill(QColor(200, 0, 0));
    ASSERT_TRUE(wide.save(pictures + "/wide.png"));
    QFile damaged(pictures + "/note.vaz");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    ASSERT_EQ(damaged.write(QByteArray(4608, 'x')), 4608);
    damaged.close();
    platform::TIniFile ini(UserDezudezFile(QStringLiteral("Main.ini")));
    ini.WriteInteger(QStringLiteral("FileManager"), QStringLiteral("ViewType"), 0);
    ASSERT_TRUE(ini.UpdateFile());

    QImage thumbnail;
    QString tip, hover;
    fileManager(*frame, [&](TFileManagerForm& form) {
        // the designs first, then the PNG pictures, chosen by typing in the File Type box
        typeFolder(form, pictures);
        ASSERT_EQ(form.ViewType, 0) << "large view";
        const int note = fmtest::rowOf(form, "note.vaz");
        ASSERT_GE(note, 0) << "the damaged design is listed";
        tip = form.Items->item(note, 0)->toolTip();
        // The pointer over the item (a modal window takes no synthesised
        // moves offscreen, so the move is sent to the view as the system would).
        QWidget* viewport = fmtest::listOf(form)->viewport();
        const QPointF over(fmtest::pointOf(form, "note.vaz"));
        QMouseEvent move(QEvent::MouseMove, over, viewport->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        hover = form.StatusText(3);

        form.FilterComboBox->setFocus();
        QTest::keyClicks(form.FilterComboBox, QStringLiteral("PNG"));
        QApplication::processEvents();
        const int row = fmtest::rowOf(form, "wide.png");
        ASSERT_GE(row, 0) << form.FilterComboBox->currentText().toStdString();
        thumbnail = form.Items->item(row, 0)->icon().pixmap(80, 100).toImage().convertToFormat(QImage::Format_RGB888);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    ASSERT_EQ(thumbnail.size(), QSize(80, 100));
    // 400 x 100 fits as 80 x 20 in the middle: white above and below
    EXPECT_EQ(thumbnail.pixelColor(40, 5), QColor(Qt::white));
    EXPECT_EQ(thumbnail.pixelColor(40, 95), QColor(Qt::white));
    EXPECT_GT(thumbnail.pixelColor(40, 50).red(), 150);
    EXPECT_LT(thumbnail.pixelColor(40, 50).green(), 60);
    EXPECT_FALSE(tip.isEmpty());
    EXPECT_EQ(hover, tip);
}

// A 256-colour picture double-clicked opens as a full-colour design whose
// drawing palette is the program's default, not the picture's colours.
TEST_F(FileManagerEndToEndTest, APictureOpenedInFullColourTakesTheDefaultPalette)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const QString keptColorFolder = ColorFolder;
    const auto restore = qScopeGuard([&] { ColorFolder = keptColorFolder; });
    ColorFolder = home + "/colour";
    ASSERT_TRUE(QDir().mkpath(ColorFolder));
    TPalette defaults;
    defaults.SetRGB(1, 250, 245, 240);
    defaults.SetRGB(7, 1, 2, 3);
    defaults.SetUseColor(10);
    ASSERT_TRUE(defaults.SaveToFile(ColorFolder + "/Dezudez.fcr"));
    TPalette expected;
    ASSERT_TRUE(expected.LoadFromFile(ColorFolder + "/Dezudez.fcr"));

    const QString pictures = home + "/pictures";
    ASSERT_TRUE(QDir().mkpath(pictures));
    QImage picture(8, 8, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, 90);
    picture.setColorTable(table);
    picture.fill(5);
    ASSERT_TRUE(picture.save(pictures + "/dots.png"));

    fileManager(*frame, [&](TFileManagerForm& form) {
        typeFolder(form, pictures);
        form.FilterComboBox->setFocus();
        QTest::keyClicks(form.FilterComboBox, QStringLiteral("PNG"));
        QApplication::processEvents();
        fmtest::doubleClick(form, "dots.png");
    });
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    ASSERT_EQ(MainImageForm->FileName, "dots.png");
    ASSERT_EQ(MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel, 24);
    ASSERT_EQ(MainImageForm->Palette->GetColorCount(), expected.GetColorCount());
    for (int entry = 0; entry < expected.GetColorCount(); ++entry)
        ASSERT_EQ(MainImageForm->Palette->GetColorRef(entry), expected.GetColorRef(entry)) << entry;
    EXPECT_EQ(MainImageForm->iMainImage->BackgroundColor, expected.GetColorRef(1));
}

} // namespace
