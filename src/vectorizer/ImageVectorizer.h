// The raster-to-vector tracer. Line mode thins a line drawing to a
// one-pixel skeleton and traces it; surface mode traces the outline of every
// region of one colour. Every traced path is fitted with Bezier segments and
// becomes objects appended to the output list, all of one run in one undo
// bundle. The class is abstract over pixel storage: ImageVectorizer8 works on
// palette indices, ImageVectorizer24 on full colour.
//
// The tracer works on its own copy of the image; the document is never
// touched. Progress, the cancel flag and the two questions of line mode go
// through hooks, so the tracer runs the same inside the progress window and
// in a test.
#pragma once

#include "foundation/StringTable.h"
#include "vector/VecData.h"
#include "vectorizer/BezierCurveApproximator.h"
#include "vectorizer/VectorizerBitRows.h"
#include "vectorizer/VectorizerImage.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

struct TVectorizerHooks {
    std::function<void(const QString&)> SetTitle;
    // fraction 0..1; lets pending events through.
    std::function<void(double)> SetProgress;
    std::function<void()> ProcessMessages;
    std::function<bool()> Cancelled;
    // A warning box with OK; the question with Retry and Cancel (true: Retry).
    std::function<void(const QString&)> Warning;
    std::function<bool(const QString&)> AskRetry;
};

// Where the objects go: the list, the layer key of new objects, and the undo
// record of an object created at an index (newBundle for the run's first).
struct TVectorizerOutput {
    TVecList* Objects = nullptr;
    int32_t LayerKey = 0;
    std::function<void(int32_t index, bool newBundle)> RecordCreate;
};

// Called by the corner detector with each image row it reads (y, the row,
// its grey row) before the grey row is used; Grey is the only value Row
// writes into grey rows.
struct TCornerRowHook {
    std::function<void(int y, const uint8_t* row, uint8_t* grey)> Row;
    uint8_t Grey = 255;
};

// Items of the "ImageVectorizer" texts.
enum TVectorizerText { vzStartPixelSet = 0, vzTooManyPasses = 1, vzRunFailed = 2 };

class ImageVectorizer {
public:
    // Segments in one object; a path of more becomes several objects.
    static constexpr int SegmentsPerObject = 340;

    ImageVectorizer(TVectorizerImage image, TVectorizerOutput output, TVectorizerHooks hooks);
    virtual ~ImageVectorizer();
    ImageVectorizer(const ImageVectorizer&) = delete;
    ImageVectorizer& operator=(const ImageVectorizer&) = delete;

    virtual int32_t GetPixel(const uint8_t* row, int x) const = 0;
    virtual void SetPixel(uint8_t* row, int x, int32_t value) const = 0;
    virtual void EmitRegion(int32_t value, int minimumPoints, bool& firstObject) = 0;
    virtual uint32_t PixelToColorRef(int32_t value) const = 0;
    virtual void FillPinholes(TVectorizerImage& image) = 0;
    // mode 0 counts the 4-connected background region of the seed and marks
    // it 100 in the mask; mode 1 paints it as ink, stopping past the
    // despeckle limit. Returns the pixels counted or painted.
    virtual int FloodRegion(int x, int y, TVectorizerImage& image, TVectorizerImage& mask, int mode) = 0;
    virtual void MakeGrey(const TVectorizerImage& source, TVectorizerImage& grey) = 0;

    void VectorizeLines();
    void VectorizeSurfaces(int minimumPoints);

    // Settings given before a run.
    void SetBackground(int32_t value) { Background = value; }
    void SetProtectedColors(const std::vector<int32_t>& values);
    void SetHooks(TVectorizerHooks hooks) { hooks_ = std::move(hooks); }

    // Emitters: the points in Approximator become objects; Approximator is
    // emptied on every exit.
    void EmitLine(uint32_t colour, int minimumPoints, bool& firstObject, bool split);
    void EmitContour(uint32_t colour, int minimumPoints, bool& firstObject);

    void DetectCorners(const TVectorizerImage& image);
    void SnapToJunction(tagDPOINT& point) const;
    void SnapToBranchPoint(tagDPOINT& point) const;

    // Surface mode's pieces.
    void TraceContour(int x0, int y0, int32_t key);
    void MarkRegionDone(int x0, int y0, TVectorizerBitRows& done, int32_t key);

    // Line mode's pieces, on the work mask of the run.
    void WalkLine(int x, int y, bool& firstObject, uint32_t colour, TVectorizerImage& work);
    void FloodEmptyArea(int x, int y, TVectorizerImage& target, TVectorizerImage& work);
    void ThinRing(TVectorizerImage& ring, int x0, int y0);
    void WalkRing(int x0, int y0, const TVectorizerImage& ring);

    // Appends, in raster order, the pixels of the normalised response plane
    // (w x h) that are 500 or more and no smaller than any neighbour, two
    // pixels or more inside the image.
    static void SuppressNonMaxima(const std::vector<float>& response, int w, int h, std::vector<tagDPOINT>& out);
    // The 12 x 12 window of the corner detector.
    static const std::array<std::array<float, 12>, 12>& CornerWindow();

    BezierCurveApproximator Approximator;
    uint32_t DonePixels = 0;
    uint32_t ObjectCounter = 0;
    TStringTable Strings;
    int32_t BranchCount = 0;
    uint8_t ModeFlag = 0;
    int32_t Background = 0;
    uint8_t StartRemoved = 0;
    int32_t LastFloodCount = 0;
    int32_t DespeckleLimit = 5;
    uint8_t ProtectedFlag = 0;
    std::vector<tagDPOINT> JunctionList;
    std::vector<tagDPOINT> SplitList;
    // Thinning passes of the last line run (reported by the benchmark).
    int ThinningPasses = 0;

    const TVectorizerImage& Image() const { return image_; }

protected:
    // The fill shared by both pixel formats; eraseValue gives the paint of a
    // span from the value left of it (or the background at column 0).
    int floodBackground(int x, int y, TVectorizerImage& image, TVectorizerImage& mask, int mode,
        const std::function<int32_t(int32_t left, bool atEdge)>& eraseValue);
    void fillPinholesIn(TVectorizerImage& image);
    int countBackground8(int x, int y, TVectorizerImage& image, TVectorizerImage& mask);
    // The pinhole fill of row y (1 .. h - 3) of palette indices.
    static void fillPinholeRow8(TVectorizerImage& image, int y, uint8_t bg);
    bool isProtected(int32_t value) const;

    TVectorizerImage image_;

private:
    // The hot loops, for the reader of the image's pixel format.
    template <typename Pixels>
    int floodBackgroundIn(Pixels px, int x, int y, TVectorizerImage& image, TVectorizerImage& mask, int mode,
        const std::function<int32_t(int32_t left, bool atEdge)>& eraseValue);
    template <typename Pixels>
    bool traceContourIn(Pixels px, int x0, int y0, int32_t key);
    template <typename Pixels>
    void markRegionDoneIn(Pixels px, int x0, int y0, TVectorizerBitRows& done, int32_t key);

    void runLines(TVectorizerImage& image);
    struct InkBits;
    void despeckle(TVectorizerImage& image, InkBits& ink);
    template <typename Pixels>
    void inkRow(Pixels px, const TVectorizerImage& image, int y, InkBits& ink) const;
    template <typename Pixels>
    int countBackgroundUpTo(Pixels px, int x, int y, const TVectorizerImage& image, int limit) const;
    // A bit per pixel, rows of Words 64-bit words.
    struct InkBits {
        InkBits(int width, int height)
            : Width(width), Height(height), Words((width + 63) / 64), Bits(size_t(Words) * size_t(std::max(height, 0)), 0)
        {
        }
        uint64_t* Row(int y) { return Bits.data() + size_t(y) * size_t(Words); }
        bool Test(int x, int y) const { return (Bits[size_t(y) * size_t(Words) + size_t(x >> 6)] >> (x & 63)) & 1u; }
        int Width, Height, Words;
        std::vector<uint64_t> Bits;
    };
    // Which words of each row of the ink lost pixels in each of the last
    // three thinning passes. A pass judges pixels as the pass two before it
    // did (the roles are the same) unless a word next to theirs, in their
    // row or the rows above and below, changed since: only those are judged.
    struct ThinningChanges {
        explicit ThinningChanges(const InkBits& ink)
            : Height(ink.Height), Words((ink.Words + 63) / 64)
        {
            for (std::vector<uint64_t>& map : Maps)
                map.assign(size_t(Words) * size_t(std::max(Height, 0)), 0);
        }
        void Begin(int pass)
        {
            Pass = pass;
            std::fill(Maps[size_t(pass % 3)].begin(), Maps[size_t(pass % 3)].end(), 0);
        }
        void Mark(int y, int word) { Maps[size_t(Pass % 3)][size_t(y) * size_t(Words) + size_t(word >> 6)] |= uint64_t(1) << (word & 63); }
        // The words of row y (1 .. Height - 2) to judge in this pass.
        void Active(int y, std::vector<uint64_t>& out)
        {
            const std::vector<uint64_t>& last = Maps[size_t((Pass + 2) % 3)];
            const std::vector<uint64_t>& before = Maps[size_t((Pass + 1) % 3)];
            std::vector<uint64_t>& near = Near;
            near.assign(size_t(Words), 0);
            for (int k = 0; k < Words; ++k)
                for (int r = y - 1; r <= y + 1; ++r)
                    near[size_t(k)] |= last[size_t(r) * size_t(Words) + size_t(k)] | before[size_t(r) * size_t(Words) + size_t(k)];
            for (int k = 0; k < Words; ++k)
                out[size_t(k)] = near[size_t(k)] | near[size_t(k)] << 1 | near[size_t(k)] >> 1
                    | (k > 0 ? near[size_t(k - 1)] >> 63 : 0) | (k + 1 < Words ? near[size_t(k + 1)] << 63 : 0);
        }
        static bool AnyActive(const std::vector<uint64_t>& active)
        {
            return std::any_of(active.begin(), active.end(), [](uint64_t v) { return v != 0; });
        }
        int Height, Words;
        int Pass = 0;
        std::vector<uint64_t> Maps[3];
        std::vector<uint64_t> Near;
    };
    struct SkeletonColours;
    bool thin(TVectorizerImage& image, InkBits& ink, InkBits& removed);
    void detectCorners(const TVectorizerImage& image, const TCornerRowHook& hook);
    void detectThinnedCorners(
        const TVectorizerImage& image, const InkBits& skeleton, const InkBits& removed, SkeletonColours& colours);
    bool thinningPass(InkBits& ink, const int roles[4], InkBits& removed, ThinningChanges& changes, int pass);
    // The colours of the thinned image: a skeleton pixel's own, the
    // background elsewhere; the skeleton's colours in raster order, found by
    // the count of skeleton pixels before each word.
    struct SkeletonColours {
        SkeletonColours(const InkBits& skeleton, int32_t background) : Skeleton(skeleton), Background(background) { }
        int32_t At(int x, int y) const;
        const InkBits& Skeleton;
        int32_t Background;
        std::vector<uint32_t> Ranks;
        std::vector<int32_t> Values;
    };
    void findBranchPoints(const InkBits& skeleton, TVectorizerImage& work);
    void traceOpenLines(const SkeletonColours& colours, const InkBits& skeleton, TVectorizerImage& work, bool& firstObject);
    void traceRings(const SkeletonColours& colours, TVectorizerImage& work, bool& firstObject);
    template <typename Put>
    void floodEmptyArea(int x, int y, TVectorizerImage& work, Put put);
    // Where a ring map's pixel (0, 0) lies in the image of the run.
    struct RingBox {
        int OriginX, OriginY, ImageWidth, ImageHeight;
    };
    // Returns the pixels cleared.
    int thinRing(TVectorizerImage& map, const RingBox& box, int x0, int y0);
    // pixels: the ring's pixels, or -1 to count them in the map.
    void walkRing(const TVectorizerImage& map, const RingBox& box, int x0, int y0, int64_t pixels = -1);
    void abortLines(TVectorizerText item);

    std::vector<int> splitIndexes(const std::vector<tagDPOINT>& markers, bool contour) const;
    void fitWithSplits(const std::vector<int>& splits, int n);
    void emitObjects(uint32_t colour, bool& firstObject, bool contour, bool split);
    TVecData& addObject(uint32_t colour, std::vector<QPointF> points, int segments, bool filled, bool& firstObject);
    int copySingle(std::vector<QPointF>& points, size_t from, size_t to, bool snap, bool contour);
    int copyLinePart(std::vector<QPointF>& points, size_t from, size_t to, bool snap);
    void snap(tagDPOINT& point, bool contour) const;

    void title(const char* text) const;
    void progress(double fraction) const;
    void processMessages() const;

    TVectorizerOutput output_;
    TVectorizerHooks hooks_;
    std::array<bool, 256> protected8_ {};
    std::unordered_set<int32_t> protected24_;
    // The bounds of what the last FloodEmptyArea wrote into its target.
    int targetLeft_ = 0, targetTop_ = 0, targetRight_ = -1, targetBottom_ = -1;
};
