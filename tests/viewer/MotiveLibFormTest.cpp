// The motif library's list: which motive files it takes and in what order,
// the size captions, damaged files, and what its folder operations may touch.
#include "files/DesignSave.h"
#include "files/DesignTestSupport.h"
#include "viewer/MotiveLibForm.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

struct MotiveList : ::testing::Test, designtest::Folders {
    MotiveList() { QDir().mkpath(folder()); }
    QString folder() const { return scratch.file("motifs"); }

    // A design file of the size and depth in the motif folder.
    void makeMotif(const QString& name, int32_t width, int32_t height, uint16_t bpp)
    {
        designtest::Design design;
        design.create(width, height, bpp);
        design.document.CanvasSize.DPI = 150;
        // A result of 0 means the file was saved. ASSERT leaves just this helper on failure, so
        // the calling test still runs on.
        ASSERT_EQ(SaveToTEXTFC(design.document, folder(), name, 2, 303), 0u) << name;
    }

    // Fills the form from the motif folder and returns the file names in list order. The folder
    // has to be set before InitData, which reads it. The names come from the path kept with each
    // item, not from its caption.
    QStringList listed(TMotiveLibForm& form)
    {
        form.MotiveFolder = folder();
        form.InitData();
        QStringList names;
        for (int i = 0; i < form.MotiveListView->count(); ++i)
            names << QFileInfo(form.MotiveListView->item(i)->data(Qt::UserRole).toString()).fileName();
        return names;
    }
};

TEST_F(MotiveList, NumbersAreLookedForOnlyUpToTheNumberOfFiles)
{
    // The number of files limits the numbers tried. Three files mean 0, 1 and 2, so motive3 is not
    // found; two files mean 0 and 1, so motive12 is not found. The order follows the numbers, not
    // the extension.
    struct Case {
        QStringList files;
        QStringList listed;
    } const cases[] = {
        { { "motive0.vaz", "motive1.tfc", "motive3.vaz" }, { "motive0.vaz", "motive1.tfc" } },
        { { "motive0.vaz", "motive12.vaz" }, { "motive0.vaz" } },
        { { "motive1.vaz", "motive0.tfc", "other.vaz" }, { "motive0.tfc", "motive1.vaz" } },
    };
    for (const Case& c : cases) {
        // The folder is emptied for each case, because files left over would raise the count and
        // with it the highest number tried.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        for (const QString& name : c.files)
            makeMotif(name, 40, 20, name.endsWith(".vaz") ? 8 : 24);
        TMotiveLibForm form;
        EXPECT_EQ(listed(form), c.listed) << c.files.join(' ').toStdString();
        EXPECT_EQ(form.ItemCounter, c.listed.size());
        EXPECT_TRUE(form.Label1->text().endsWith(QString::number(c.listed.size())));
    }
}

TEST_F(MotiveList, CaptionsGiveTheSizeInTheCanvasUnit)
{
    // Unit 1 divides by the resolution: 600 / 150 = 4.00. Unit 2 also multiplies by 2.54, giving
    // 10.16, and unit 0 shows plain pixels. The brackets hold the colour count for eight-bit
    // motives and F for others. Without a canvas both sizes stay blank.
    struct Case {
        int32_t width, height;
        bool eight;
        int colours;
        bool canvas;
        int unit, dpi;
        const char* caption;
    } const cases[] = {
        { 600, 300, true, 39, true, 1, 150, "4.00X2.00 (39)" },
        { 600, 300, false, 0, true, 1, 150, "4.00X2.00 (F)" },
        { 600, 300, false, 0, true, 2, 150, "10.16X5.08 (F)" },
        { 600, 300, true, 5, true, 0, 150, "600X300 (5)" },
        { 600, 300, true, 5, false, 1, 150, "X (5)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMotiveLibForm::MotiveCaption(c.width, c.height, c.eight, c.colours, c.canvas, c.unit, c.dpi),
            QString::fromLatin1(c.caption));

    // Without an open design the listed caption has no sizes; the palette
    // count of the test designs is their use colour 40.
    makeMotif("motive0.vaz", 600, 300, 8);
    TMotiveLibForm form;
    ASSERT_EQ(listed(form).size(), 1);
    // The caption shows one less than the use colour: 40 gives 39.
    EXPECT_EQ(form.MotiveListView->item(0)->text(), "X (39)");
}

TEST_F(MotiveList, DamagedFilesAreLeftOutAndForeignFilesNeverTouched)
{
    makeMotif("motive0.vaz", 40, 20, 8);
    makeMotif("motive1.vaz", 40, 20, 8);
    const QByteArray whole = designtest::readAll(folder() + "/motive1.vaz");
    // Cut to its first 20 bytes, the file keeps a valid motive name but can no longer be read as a
    // design.
    ASSERT_TRUE(designtest::writeAll(folder() + "/motive1.vaz", whole.left(20)));
    // The complete copy is readable, but its name has no motive number, so neither the list nor
    // the deleting operations may take it.
    ASSERT_TRUE(designtest::writeAll(folder() + "/keep.vaz", whole));
    QDir().mkpath(folder() + "/sub");
    TMotiveLibForm form;
    EXPECT_EQ(listed(form), QStringList({ "motive0.vaz" }));

    for (int operation : { TMotiveLibForm::ScanDelete, TMotiveLibForm::ScanClear })
        form.ScanFolder(folder(), operation, nullptr);
    // After both operations the motive files are gone, including the damaged one that was not
    // listed.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList({ "keep.vaz" }));
    EXPECT_FALSE(QFileInfo::exists(folder() + "/sub")) << "empty folders go with the clearing operation";
    // A folder that does not exist counts as 0 files.
    EXPECT_EQ(form.ScanFolder(scratch.file("missing"), TMotiveLibForm::ScanCount, nullptr), 0);
}

} // namespace
