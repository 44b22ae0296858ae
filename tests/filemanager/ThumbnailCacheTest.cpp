// Thumbnails of the large view: the size limit with its placeholder, the
// JPEG cache and the in-memory entries (an image decodes once per version),
// pictures that are not what they claim, damaged designs, design files newer
// than the program, and pictures fitted with their proportions.
#include "filemanager/FileManagerThumbnails.h"

#include "files/FileType.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using lumora::test::ScratchDir;
using lumora::test::writeFile;

struct Thumbnails : ::testing::Test {
    Thumbnails()
    {
        scratch.redirectUserFolders();
        filemanager::ForgetThumbnails();
    }
    ~Thumbnails() override { filemanager::ThumbnailLimit = filemanager::StartThumbnailLimit; }
    QString cached() const { return filemanager::ThumbnailCacheFile(scratch.file("big.png")); }
    ScratchDir scratch;
};

TEST_F(Thumbnails, LargeImagesWaitForAllViewThenDecodeOnce)
{
    QImage big(6000, 5000, QImage::Format_RGB888);  // 90,000,000 bytes decoded
    big.fill(QColor(200, 30, 30));
    ASSERT_TRUE(big.save(scratch.file("big.png")));
    const int decodes = filemanager::ThumbnailDecodeCount();

    struct Step {
        uint32_t limit;
        bool placeholder;
        int decodes;  // since the start
        bool cacheFile;
    };
    const Step steps[] = {
        { filemanager::StartThumbnailLimit, true, 0, false },
        { filemanager::AfterAllViewThumbnailLimit, true, 0, false },
        { filemanager::AllViewThumbnailLimit, false, 1, true },
        { filemanager::AllViewThumbnailLimit, false, 1, true },  // the second listing decodes nothing
    };
    for (const Step& s : steps) {
        const filemanager::ThumbnailResult r = filemanager::MakeThumbnail(scratch.file("big.png"), ftPng, s.limit);
        ASSERT_TRUE(r.Listed);
        EXPECT_EQ(r.Image.size(), QSize(80, 100));
        EXPECT_EQ(r.Image == filemanager::PlaceholderPicture(), s.placeholder) << s.limit;
        EXPECT_EQ(filemanager::ThumbnailDecodeCount() - decodes, s.decodes) << s.limit;
        EXPECT_EQ(QFileInfo::exists(cached()), s.cacheFile) << s.limit;
        if (!s.placeholder)
            EXPECT_EQ(r.Image.pixelColor(40, 50).red() > 150, true);
    }
    EXPECT_TRUE(QFileInfo(cached()).fileName().startsWith('.'));

    // a new run reads the cache file; a touched image decodes again
    filemanager::ForgetThumbnails();
    filemanager::MakeThumbnail(scratch.file("big.png"), ftPng, filemanager::AllViewThumbnailLimit);
    EXPECT_EQ(filemanager::ThumbnailDecodeCount() - decodes, 1);
    QFile file(scratch.file("big.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    filemanager::MakeThumbnail(scratch.file("big.png"), ftPng, filemanager::AllViewThumbnailLimit);
    EXPECT_EQ(filemanager::ThumbnailDecodeCount() - decodes, 2);
}

TEST_F(Thumbnails, FilesThatAreNotWhatTheyClaimAreLeftOut)
{
    // a PNG header claiming 100000 x 100000 in a few bytes, a truncated BMP,
    // a design file cut after its head, text under a design name
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000186a0000186a00802000000");
    writeFile(scratch.file("huge.png"), png);
    writeFile(scratch.file("cut.bmp"), QByteArray("BM\x36\x00\x00\x00", 6));
    writeFile(scratch.file("cut.vaz"), QByteArray("QV\x2f\x01", 4));
    writeFile(scratch.file("text.tfc"), QByteArray("hello"));
    struct Case {
        const char* name;
        uint8_t type;
    };
    const Case cases[] = { { "huge.png", ftPng }, { "cut.bmp", ftBmp }, { "missing.png", ftPng } };
    for (const Case& c : cases)
        EXPECT_FALSE(filemanager::MakeThumbnail(scratch.file(c.name), c.type, filemanager::AllViewThumbnailLimit).Listed)
            << c.name;
    EXPECT_FALSE(QFileInfo::exists(filemanager::ThumbnailCacheFolder() + "/huge.png"));

    // a damaged design is listed with the unreadable picture, so the user sees it is there
    const Case designs[] = { { "cut.vaz", ftVaz }, { "text.tfc", ftTfc } };
    for (const Case& c : designs) {
        const filemanager::ThumbnailResult r
            = filemanager::MakeThumbnail(scratch.file(c.name), c.type, filemanager::AllViewThumbnailLimit);
        EXPECT_TRUE(r.Listed && r.Unreadable) << c.name;
        EXPECT_EQ(r.Image, filemanager::UnreadablePicture()) << c.name;
        EXPECT_FALSE(r.HasHead) << c.name;
    }
}

TEST(ThumbnailFit, PicturesKeepTheirProportionsCentred)
{
    struct Case {
        int32_t width, height;
        QRect area;
    };
    const Case cases[] = {
        { 400, 100, QRect(0, 40, 80, 20) },  // landscape: full width
        { 100, 400, QRect(27, 0, 25, 100) },  // portrait: full height
        { 800, 1000, QRect(0, 0, 80, 100) },  // the thumbnail's own shape
        { 10000, 1, QRect(0, 49, 80, 1) },  // never thinner than a pixel
        { 0, 10, QRect() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(filemanager::FittedThumbnailRect(c.width, c.height), c.area) << c.width << "x" << c.height;
}

TEST_F(Thumbnails, ALandscapeImageIsNotStretched)
{
    QImage wide(300, 60, QImage::Format_RGB888);
    wide.fill(QColor(0, 0, 220));
    ASSERT_TRUE(wide.save(scratch.file("wide.png")));
    const filemanager::ThumbnailResult r = filemanager::MakeThumbnail(scratch.file("wide.png"), ftPng, 1u << 30);
    ASSERT_TRUE(r.Listed);
    // 300 x 60 fits as 80 x 16 at rows 42 to 57
    EXPECT_EQ(r.Image.pixelColor(40, 41), QColor(Qt::white));
    EXPECT_EQ(r.Image.pixelColor(40, 42), QColor(0, 0, 220));
    EXPECT_EQ(r.Image.pixelColor(40, 57), QColor(0, 0, 220));
    EXPECT_EQ(r.Image.pixelColor(40, 58), QColor(Qt::white));
}

TEST_F(Thumbnails, NewerDesignsShowTheirPictureAndVersion)
{
    // "QV", version 304: newer than the program reads
    QByteArray head("QV\x30\x01", 4);
    head.append(QByteArray(200, '\0'));
    writeFile(scratch.file("new.vaz"), head);
    const filemanager::ThumbnailResult r = filemanager::MakeThumbnail(scratch.file("new.vaz"), ftVaz, 0);
    ASSERT_TRUE(r.Listed);
    EXPECT_EQ(r.Image, filemanager::HigherVersionPicture());
    ASSERT_TRUE(r.HasHead);
    EXPECT_EQ(r.Head >> 16, 304u);
}

TEST_F(Thumbnails, ADesignRewrittenWithinTheSameSecondIsReadAgain)
{
    // Two heads of one size, versions 304 and 305, written 0.4 s apart.
    const QDateTime second = QDateTime::fromSecsSinceEpoch(1700000000);
    auto write = [this](char version, const QDateTime& at) {
        QByteArray head("QV", 2);
        head.append(version).append('\x01').append(QByteArray(200, '\0'));
        writeFile(scratch.file("new.vaz"), head);
        QFile file(scratch.file("new.vaz"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(at, QFileDevice::FileModificationTime));
    };
    write('\x30', second);
    EXPECT_EQ(filemanager::MakeThumbnail(scratch.file("new.vaz"), ftVaz, 0).Head >> 16, 304u);
    write('\x31', second.addMSecs(400));
    EXPECT_EQ(filemanager::MakeThumbnail(scratch.file("new.vaz"), ftVaz, 0).Head >> 16, 305u);
    EXPECT_EQ(filemanager::MakeThumbnail(QFileInfo(scratch.file("new.vaz")), ftVaz, 0).Head >> 16, 305u);
}

} // namespace
