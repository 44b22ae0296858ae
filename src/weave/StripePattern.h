// The stripe pattern: laying a stripe list into one row, the part bitmap of
// each list, their crossing (Gauze or Mixture) and turning a pattern.
//
// Laying rules: a Normal or Reverse stripe starts a group that takes in the
// following set stripes of the same repetition that are not Center; the
// group is laid repetition times. A Center stripe is laid repetition times,
// then the Reverse groups since the previous Center stripe are laid back in
// reverse order. Laid lengths are summed in 64 bits and a part bitmap keeps
// to TStripeRaster::MaxSide a side.
#pragma once

#include "foundation/MessageCode.h"
#include "weave/StripeItem.h"
#include "weave/StripeRaster.h"

#include <array>
#include <cstdint>
#include <vector>

class TPalette;

enum TCrossMethod : int { cmGauze = 0, cmMixture = 1 };

// Laid length of a list in pixels (placeholders skipped).
int64_t GetStripeLength(const TStripeList& list);
// The same in inches or centimetres from the stripes' lengths as typed, so
// that it adds up to what the grid shows.
double GetStripeLengthInUnit(const TStripeList& list, int unit);
// The cross size of a list: the other list's laid length, or thickness
// when that is 0.
int64_t GetStripeThickness(const TStripeList& other, int64_t thickness);

// The stripes' colours laid into one row of the list's laid length: index
// bytes, or B, G, R. False when the row would be longer than a part bitmap
// may be.
bool LayStripeRow(const TStripeList& list, int bytesPerPixel, std::vector<uint8_t>& row);

// A list's part bitmap: the laid row on every one of height rows; the weft
// part is turned a quarter turn counter-clockwise so that both parts have the
// warp length as width. 0; 0x40000010 when a side would exceed the limit or
// the list lays nothing.
TMessageCode MakeStripePart(const TStripeList& list, int64_t height, int bytesPerPixel, bool weft,
    TStripeRaster& part);

// Mixed colours of the Mixture crossing, cached per pair for one build.
class TStripeMixer {
public:
    // palette: the design palette (8 bits), whose use colour grows by the
    // new mixed colours. overlap 1..100.
    TStripeMixer(TPalette* palette, int overlap);
    // 255 when the palette has no room for a new mixed colour.
    uint8_t MixIndex(uint8_t warp, uint8_t weft);
    uint8_t MixChannel(int channel, uint8_t warp, uint8_t weft);
    // The highest index the mixed colours took.
    int HighestIndex = 0;

private:
    TPalette* palette_;
    int weight_;
    std::vector<uint8_t> cache8_;
    std::array<std::vector<uint8_t>, 3> cache24_;
    std::array<std::vector<uint8_t>, 3> known24_;
};

// Crosses the weft part into the pattern (a copy of the warp part of the
// same size). false when Mixture ran out of palette entries: the rows made
// so far stay.
bool CrossStripes(TStripeRaster& pattern, const TStripeRaster& weft, int method, TStripeMixer& mixer);
// The same into a pattern made from the warp part in the same pass.
bool CrossStripes(TStripeRaster& pattern, const TStripeRaster& warp, const TStripeRaster& weft, int method,
    TStripeMixer& mixer);

// Whether the pattern turned by the angle (degrees) fits into the image.
bool PatternFitsImage(int32_t width, int32_t height, float angle, int32_t imageWidth, int32_t imageHeight);

// The pattern turned by angle degrees counter-clockwise on screen, nearest
// neighbour, into a raster sized to hold it; corners outside the source take
// fill (an index, or blue x 65536 + green x 256 + red). False when the turned
// size exceeds the limit.
bool TurnStripeRaster(const TStripeRaster& source, int angle, uint32_t fill, TStripeRaster& turned);

// A 24-bit colour (red v) whose byte v occurs in no channel of any pattern
// pixel; 0 when every value occurs.
uint32_t SearchFillColor(const TStripeRaster& pattern);
