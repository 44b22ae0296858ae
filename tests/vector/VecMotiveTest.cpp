// Motifs and their library file: the squared thumbnail box, the white new
// thumbnail, the record and library layout, the empty motif, and libraries
// that are cut short or lie about their sizes.
#include "VecTestSupport.h"

#include "vector/VecMotive.h"

#include <gtest/gtest.h>

namespace {

using namespace vectest;

// The lines are made on layer 7 while the motif gets layer 3, so a LayerKey of 3 found later shows
// that AddObject puts what it takes on the motif's own layer.
std::unique_ptr<TVecMotive> motiveOf(std::initializer_list<std::pair<QPointF, QPointF>> lines, int32_t layer = 3)
{
    auto motive = std::make_unique<TVecMotive>(layer);
    for (const auto& [a, b] : lines)
        motive->AddObject(*line(a, b, 7));
    return motive;
}

QByteArray libraryOf(const TVecMotiveList& motives)
{
    return writtenBy([&](platform::BinaryWriter& out) { return WriteMotiveLibrary(out, motives); });
}

// Reads little-endian: B0 1D 00 00 gives 0x1DB0 = 7600. Going through uint8_t keeps a byte of 0x80
// or more from being sign-extended over the higher bytes. The caller has to keep at + 3 inside the
// array.
uint32_t u32At(const QByteArray& bytes, int at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return v;
}

TEST(VecMotive, SquaresItsBoxAboutTheCentre)
{
    struct Case {
        TileRect box, square;
    };
    // Both sides aim at twice the longer one, with half the difference added at each edge. For 10
    // x 4 the target is 20, so x moves out by (20 - 10) / 2 = 5 and y by (20 - 4) / 2 = 8. For 5 x
    // 2 the x margin is 5 / 2 = 2, which gives 9 x 10, one short of a square.
    const Case cases[] = {
        { { 100, 200, 110, 204 }, { 95, 192, 115, 212 } },  // 10 x 4: left -5, top -8
        { { 0, 0, 4, 10 }, { -8, -5, 12, 15 } },  // 4 x 10
        { { 10, 10, 30, 30 }, { 0, 0, 40, 40 } },  // square already
        { { 0, 0, 5, 2 }, { -2, -4, 7, 6 } },  // odd sides halve toward zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(SquareMotifBox(c.box), c.square) << c.box.left << "," << c.box.top;
}

TEST(VecMotive, NewThumbnailIsWhiteAndRenderingDrawsTheObjects)
{
    auto motive = std::make_unique<TVecMotive>(0);
    ASSERT_EQ(motive->Thumbnail.Width, 50);
    ASSERT_EQ(motive->Thumbnail.BitsPerPixel, 24);
    EXPECT_EQ(motive->MotifBox, (TileRect { 2147483647, 2147483647, 0, 0 }));
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 50; x += 7)
            ASSERT_EQ(motive->Thumbnail.GetPixel(x, y), 0xFFFFFFu) << x << "," << y;

    motive = motiveOf({ { { 10, 40 }, { 90, 40 } }, { { 50, 10 }, { 50, 70 } } });
    EXPECT_EQ(motive->MotifBox, (TileRect { 10, 10, 90, 70 }));
    EXPECT_EQ(motive->Objects.size(), 2u);
    EXPECT_EQ(motive->Objects[0]->LayerKey, 3);
    motive->RenderThumbnail();
    int inked = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            inked += motive->Thumbnail.GetPixel(x, y) != 0xFFFFFFu;
    EXPECT_GT(inked, 20);
    // Rendering also writes the squared box back into the motif: it was 80 x 60 before the call.
    EXPECT_EQ(motive->MotifBox.width(), motive->MotifBox.height());
}

TEST(VecMotiveLibrary, LayoutStartsTheFirstMotifAtOffsetEight)
{
    TVecMotiveList motives;
    motives.push_back(motiveOf({ { { 0, 0 }, { 40, 30 } } }));
    motives.back()->RenderThumbnail();
    // An incompressible thumbnail is stored raw behind L = 7600.
    motives.push_back(motiveOf({ { { 5, 5 }, { 9, 9 } } }));
    auto& pixels = motives.back()->Thumbnail.KitHandle.pixels;
    // The fixed seed gives the same noise on each run. The top byte is used because the low bits
    // of such a generator repeat after short periods.
    uint32_t state = 12345;
    for (auto& byte : pixels) {
        state = state * 1103515245u + 12345u;
        byte = uint8_t(state >> 24);
    }
    const QByteArray bytes = libraryOf(motives);
    EXPECT_EQ(u32At(bytes, 0), 100u);
    EXPECT_EQ(u32At(bytes, 4), 2u);
    const uint32_t first = u32At(bytes, 8);
    EXPECT_LT(first, 7600u);
    // Behind the thumbnail: the bounds, then the has-objects byte and the
    // record version of the object block.
    const int bounds = 12 + int(first);
    EXPECT_EQ(int32_t(u32At(bytes, bounds)), motives[0]->MotifBox.left);
    EXPECT_EQ(int32_t(u32At(bytes, bounds + 12)), motives[0]->MotifBox.bottom);
    EXPECT_EQ(uint8_t(bytes[bounds + 16]), 1);
    EXPECT_EQ(u32At(bytes, bounds + 17), 181u);
    EXPECT_EQ(u32At(bytes, bounds + 21), 1u);
    // These bytes are 7600, the length word of the raw thumbnail. The size 4 is passed because the
    // constructor would otherwise stop at the first zero byte. Searching from the bounds skips the
    // first thumbnail's data.
    const int second = bytes.indexOf(QByteArray("\xB0\x1D\x00\x00", 4), bounds);
    ASSERT_GT(second, bounds);

    TVecMotiveList read;
    ASSERT_EQ(ReadMotiveLibrary(bytes, read, 9), NoError);
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read[i]->MotifBox, motives[i]->MotifBox);
        EXPECT_EQ(read[i]->Thumbnail.KitHandle.pixels, motives[i]->Thumbnail.KitHandle.pixels);
        ASSERT_EQ(read[i]->Objects.size(), 1u);
        EXPECT_EQ(read[i]->Objects[0]->LayerKey, 9);
        EXPECT_EQ(read[i]->Objects[0]->Points, motives[i]->Objects[0]->Points);
    }
}

TEST(VecMotiveLibrary, EmptyMotifReadsBackEmptyAndTheNextOneStillReads)
{
    TVecMotiveList motives;
    motives.push_back(std::make_unique<TVecMotive>(0));
    // A box unlike the initial one shows that the bounds are stored for a motif without objects
    // too.
    motives.back()->MotifBox = { 1, 2, 3, 4 };
    motives.push_back(motiveOf({ { { 0, 0 }, { 10, 10 } } }));
    const QByteArray bytes = libraryOf(motives);
    TVecMotiveList read;
    ASSERT_EQ(ReadMotiveLibrary(bytes, read, 0), NoError);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0]->Objects.empty());
    EXPECT_EQ(read[0]->MotifBox, (TileRect { 1, 2, 3, 4 }));
    EXPECT_EQ(read[1]->Objects.size(), 1u);
}

TEST(VecMotiveLibrary, CutAtEveryByteKeepsOnlyTheWholeMotifs)
{
    TVecMotiveList motives;
    motives.push_back(motiveOf({ { { 0, 0 }, { 10, 10 } } }));
    motives.push_back(motiveOf({ { { 3, 3 }, { 30, 12 } }, { { 4, 4 }, { 8, 20 } } }));
    motives[1]->RenderThumbnail();
    const QByteArray bytes = libraryOf(motives);
    // Where the second record starts: the length of the library of the first alone.
    TVecMotiveList first;
    // The move leaves a null pointer in motives, so bytes has to be written before it.
    first.push_back(std::move(motives[0]));
    const int secondAt = int(libraryOf(first).size());
    for (int cut = 0; cut < bytes.size(); ++cut) {
        TVecMotiveList read;
        EXPECT_EQ(ReadMotiveLibrary(bytes.left(cut), read, 0), ErrReadFile) << cut;
        // A cut exactly at secondAt holds the first record whole, hence >=. The reader reports the
        // error yet leaves the motifs it finished in the list.
        EXPECT_EQ(read.size(), cut >= secondAt ? 1u : 0u) << cut;
    }
}

TEST(VecMotiveLibrary, RefusesLyingSizes)
{
    TVecMotiveList motives;
    motives.push_back(motiveOf({ { { 0, 0 }, { 10, 10 } } }));
    const QByteArray good = libraryOf(motives);
    struct Case {
        const char* what;
        int at;
        uint32_t value;
    };
    const Case cases[] = {
        { "thumbnail above 7600", 8, 7601 },
        { "thumbnail above the bytes left", 8, 7600 },
        { "huge motif count", 4, 0xFFFFFFFFu },
        { "count past the bytes", 4, 2 },
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[c.at + i] = char(uint8_t(c.value >> (8 * i)));
        TVecMotiveList read;
        EXPECT_EQ(ReadMotiveLibrary(bytes, read, 0), ErrReadFile) << c.what;
        // Only the count of 2 may leave a motif, read from the intact first record. The huge count
        // has to leave none, although that record is intact there too.
        EXPECT_TRUE(read.empty() || (c.at == 4 && c.value == 2 && read.size() == 1)) << c.what;
    }
    QByteArray hugeObjects = good;
    // The object count of the first record's block.
    const int countAt = 12 + int(u32At(good, 8)) + 16 + 1 + 4;
    // Four bytes of 0x7F make 2139062143, positive even as a signed int, so a test for negative
    // counts alone would not stop it.
    for (int i = 0; i < 4; ++i)
        hugeObjects[countAt + i] = char(0x7F);
    TVecMotiveList read;
    EXPECT_EQ(ReadMotiveLibrary(hugeObjects, read, 0), ErrReadFile);
    EXPECT_TRUE(read.empty());
}

} // namespace
