// The airbrush's model: the list of spray colours with their shares, the
// spray of drops around a centre, and the standard normal numbers that
// place the drops. Every chance comes from the program's seedable 15-bit
// source (platform::Random15), so a seeded spray repeats exactly.
//
// Invariant: the shares of a colour list with entries total 100.
#pragma once

#include <cstdint>
#include <vector>

// One spray colour.
struct AirColorEntry {
    uint8_t Index = 0;  // palette index
    int32_t Share = 0;  // percent
    uint8_t Fixed = 0;  // set by the user; kept when the others are balanced
    friend bool operator==(const AirColorEntry&, const AirColorEntry&) = default;
};

class AirColorList {
public:
    static constexpr int MaxEntries = 18;

    // Appends a colour with an equal share; false when the list is full or
    // holds the index already.
    bool Add(uint8_t index);
    // Removes entry i and balances the others.
    void Delete(int i);
    // Every entry again with equal shares, in the same order.
    void Reset();
    // Recomputes the shares after entry k changed (or was removed).
    void Balance(int k, bool removal);
    // The colour bar's boundary b (between entries b - 1 and b) moved from
    // barPosition to position, both shares in percent left of it: the
    // neighbours trade the difference; a share never goes below 0. Returns
    // where the boundary really is (position, moved back by what a share
    // could not give).
    int MoveBoundary(int b, int position, int barPosition);
    // The total share of the entries left of boundary b.
    int ShareLeftOf(int b) const;
    // Entry under x of a bar whose entry i spans edges[i] .. edges[i + 1].
    int EntryAt(const std::vector<int32_t>& edges, int32_t x) const;
    int Count() const { return int(Entries.size()); }

    std::vector<AirColorEntry> Entries;
};

// A standard normal number by the polar method: every other call draws two
// uniform numbers from the 15-bit source and keeps the second result.
double NormalRandom();
// Forgets the kept second result (a seeded sequence starts afresh).
void ResetNormalRandom();

// One drop: its centre and size (1 .. 20).
struct SprayDrop {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Size = 1;
};

struct SprayModel {
    int32_t DropSize = 1;  // s, 1 .. 20
    int32_t Concentration = 3;  // c, 0 .. 9
    int32_t Irregularity = 1;  // g, 0 .. 20
    double Density = 20;  // 1 .. 20, or a colour's part of it
};

// How many drops a spray of the model makes inside the preview's radius:
// sqrt(density) x 150 / (s x s); a spray draws while its count is below it.
double SprayDropLimit(const SprayModel& model);
// Appends the drops of one spray around (cx, cy) inside the radius, as long
// as fewer than limit drops were made: positions normal with the deviation
// radius / (0.4 c + 1), sizes s +- a chance in 0 .. g, at least 1.
void SprayDrops(std::vector<SprayDrop>& out, const SprayModel& model, int32_t cx, int32_t cy, int32_t radius,
    double limit);

// The pixels of a drop as a box (left, top, right, bottom; right and bottom
// excluded) whose inscribed ellipse is the drop.
struct SprayBox {
    int32_t Left, Top, Right, Bottom;
};
SprayBox SprayDropBox(const SprayDrop& drop);
// The run of row y of the ellipse inscribed in the box: first and last x
// (first > last when the row holds none).
void SprayBoxRow(const SprayBox& box, int32_t y, int32_t& first, int32_t& last);

// The radius at which the preview sprays its model.
constexpr int32_t SprayPreviewRadius = 45;
