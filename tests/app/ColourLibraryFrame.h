// The running program with a small design and the palette window, for the
// colour library windows beside it: a scratch colour folder (its Pantone
// folder made, the user's colour folder known), questions with Yes, No and
// Cancel answered from a script, file dialogs answered from a list; user
// libraries, user books and colour lists written as files; chips, cells and
// listed files reached by mouse and keys.
#pragma once

#include "FrameInput.h"
#include "PaletteDesignFrame.h"

#include "colour/ColorData.h"
#include "colour/UserColorLibraryFile.h"
#include "colour_controls/CommonDialogs.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "colour_controls/UserColorData_F.h"
#include "colour_controls/UserColor_F.h"
#include "colour_controls/VQShape.h"
#include "foundation/Configuration.h"
#include "palette/PaletteForm.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>

namespace lumora::test {


// Ends a modal run that a failed check left open, so the test fails instead
// of waiting for ever.
inline auto closeModalOnExit()
{
    return qScopeGuard([] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

inline QStringList namesIn(const QString& library)
{
    TColorEntryList entries;
    QStringList names;
    if (UserColorLibraryFile::Read(library, entries) != 0)
        return { QStringLiteral("<unreadable>") };
    for (const auto& entry : entries)
        names << entry->GetColorName();
    return names;
}

inline QStringList namesIn(const TUserColorLibForm& form)
{
    QStringList names;
    for (int n = 1; n <= form.EntryCount(); ++n)
        names << form.Entry(n)->GetColorName();
    return names;
}

inline void writeLibrary(const QString& path, const QStringList& names)
{
    TColorEntryList entries;
    for (int i = 0; i < names.size(); ++i) {
        auto entry = std::make_unique<TColorData>();
        entry->SetUserColor(0, 0, 0, uint8_t(20 * i), 40, 60, nullptr, &names[i]);
        entries.push_back(std::move(entry));
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_EQ(UserColorLibraryFile::Write(path, entries), 0u);
}

// A book of user entries (no edit flag): colours named prefix + "0",
// prefix + "1", ...
inline void writeUserBook(const QString& path, int count, const QString& prefix = QStringLiteral("u"))
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const auto le32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            file.putChar(char(uint32_t(v) >> (8 * i)));
    };
    le32(501);
    le32(count);
    for (int i = 0; i < count; ++i) {
        TColorData c;
        const QString name = prefix + QString::number(i);
        c.SetUserColor(0, 0, uint8_t(i), uint8_t(10 * i), 0, 0, nullptr, &name);
        c.WriteRecord(file, ColorRecordMode2);
    }
}

// A tab-separated colour list as the book maker reads it: entry i has the
// code "11-0iii TCX".
inline void writeColourList(const QString& path, int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i) {
        QList<QByteArray> columns(21, QByteArray("x"));
        columns[0] = QByteArray::number(i / 7 + 1);
        columns[1] = QByteArray::number(i % 7 + 1);
        columns[3] = QByteArray::number(i + 1);
        columns[4] = QString::asprintf("11-0%03d TCX", i).toLatin1();
        columns[5] = "Colour " + QByteArray::number(i);
        for (int c = 18; c < 21; ++c)
            columns[c] = QByteArray::number((c - 17) * i % 256);
        lines += columns.join('\t') + '\n';
    }
    QFile input(path);
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write(lines);
}

// A file of a list double-clicked, as a user opens it.
inline void doubleClickFile(QListWidget& list, const QString& name)
{
    const auto found = list.findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString() << " is not listed";
    list.scrollToItem(found.first());
    const QPoint at = list.visualItemRect(found.first()).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

// An item of a closed drop-down list chosen by its arrow keys (the list may
// refuse it).
inline void chooseByKeys(QComboBox& combo, const QString& text)
{
    const int wanted = combo.findText(text);
    ASSERT_GE(wanted, 0) << text.toStdString() << " is not in the list";
    ASSERT_NE(combo.currentIndex(), wanted) << text.toStdString() << " is chosen already";
    combo.setFocus();
    const int steps = std::abs(wanted - combo.currentIndex());
    const Qt::Key key = combo.currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up;
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(&combo, key);
    QCoreApplication::processEvents();
}

class ColourLibraryFrameTest : public PaletteDesignFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PaletteDesignFrameTest::SetUp());
        // Questions with Yes, No and Cancel take the scripted answers, then
        // No (the frame's close at the end); every other box is confirmed.
        SetMessageDialogHandler([this](const TMessageRequest& request) {
            Messages << request.Text;
            if (!(request.Buttons & mbYes) || !(request.Buttons & mbCancel))
                return mrOk;
            Questions << request.Text;
            return Answers.isEmpty() ? mrNo : Answers.takeFirst();
        });
        previousFiles_ = SetFileDialogHandler([this](const TFileDialogRequest& request) {
            FileRequests.push_back(request);
            return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
        });
        keptColorFolder_ = ColorFolder;
        ColorFolder = scratch.file("colour");
        ASSERT_TRUE(QDir().mkpath(ColorFolder + QStringLiteral("/Pantone")));
        ownFolder = UserColorLibraryFile::UserColorFolder();
        ASSERT_FALSE(ownFolder.isEmpty());
    }
    void TearDown() override
    {
        Answers.clear();
        PaletteDesignFrameTest::TearDown();
        SetFileDialogHandler(previousFiles_);
        ColorFolder = keptColorFolder_;
    }

    TUserColorLibForm& showUserLibrary()
    {
        TPaletteForm& palette = *PaletteForm;
        if (!palette.PanelLibrary->isVisible())
            QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
        palette.rzcomboboxLibrary->setFocus();
        QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_End);
        EXPECT_EQ(palette.LibraryKind, int(LibraryUser));
        if (!palette.sbDisplayLibrary->isChecked())
            QTest::mouseClick(palette.sbDisplayLibrary, Qt::LeftButton);
        [] { ASSERT_TRUE(UserColorLibForm && UserColorLibForm->isVisible()); }();
        return *UserColorLibForm;
    }

    TDTPColorLibraryForm& showBookWindow()
    {
        TPaletteForm& palette = *PaletteForm;
        if (!palette.PanelLibrary->isVisible())
            QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
        EXPECT_EQ(palette.LibraryKind, int(LibraryPantone));
        if (!palette.sbDisplayLibrary->isChecked())
            QTest::mouseClick(palette.sbDisplayLibrary, Qt::LeftButton);
        EXPECT_TRUE(DTPColorLibraryForm && DTPColorLibraryForm->isVisible());
        QCoreApplication::processEvents();
        return *DTPColorLibraryForm;
    }

    // A new entry through a right click on the first empty cell and the
    // colour-entry dialog answered with a name and OK.
    static void addEntry(TUserColorLibForm& form, const QString& name)
    {
        const int n = form.EntryCount();
        QTableWidget& grid = *form.StringGrid;
        const QPoint at = grid.visualRect(grid.model()->index(n / 5, n % 5)).center();
        QTimer::singleShot(0, [name] {
            const auto guard = closeModalOnExit();
            auto* dialog = qobject_cast<TUserColorDataForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::keyClicks(dialog->EditName, name);
            QTest::mouseClick(dialog->sbOK, Qt::LeftButton);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &event);
        QCoreApplication::processEvents();
    }

    // A user entry of the shown book renamed through a right click on its
    // chip and the colour-entry dialog.
    static void renameChip(TDTPColorLibraryForm& book, int column, int row, const QString& name)
    {
        VQShape* chip = book.ChipColumns()[size_t(column)]->Chips[size_t(row)].Chip;
        ASSERT_TRUE(chip->isVisible());
        QTimer::singleShot(0, [name] {
            const auto guard = closeModalOnExit();
            auto* dialog = qobject_cast<TUserColorDataForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->EditName->selectAll();
            QTest::keyClicks(dialog->EditName, name);
            QTest::mouseClick(dialog->sbOK, Qt::LeftButton);
        });
        QTest::mouseClick(chip, Qt::RightButton);
        QCoreApplication::processEvents();
    }

    static QString chipText(TDTPColorLibraryForm& book, int column, int row)
    {
        return book.ChipColumns()[size_t(column)]->Chips[size_t(row)].Label->text();
    }

    QString ownFolder;
    QList<int> Answers;
    QStringList Questions;
    QStringList FileAnswers;
    std::vector<TFileDialogRequest> FileRequests;

private:
    TFileDialogHandler previousFiles_;
    QString keptColorFolder_;
};

} // namespace lumora::test
