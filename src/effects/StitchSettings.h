// The stitch tool's settings: three stitch lines, each with a kind (one of
// six pictures) and a dot/gap pair per kind, two spaces and two draw types,
// kept in "Stitch.ini". Only each line's current kind's pair is stored; the
// other kinds start from their defaults at every opening.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

struct TStitchPair {
    int32_t Dot = 0;
    int32_t Gap = 0;
    friend bool operator==(const TStitchPair&, const TStitchPair&) = default;
};

struct TStitchLine {
    static constexpr int KindCount = 6;
    // Kinds 0..3 show a dot and a gap; 4 and 5 have none.
    static constexpr int PairedKinds = 4;
    int32_t kind = 0;
    std::array<TStitchPair, KindCount> pair {};

    void SetDefaultPairs();
    static TStitchPair DefaultPair(int kind);
    TStitchPair& Current() { return pair[size_t(kind)]; }
    const TStitchPair& Current() const { return pair[size_t(kind)]; }
};

constexpr int32_t StitchValueLow = 1, StitchValueHigh = 99;
constexpr int32_t StitchSpaceLow = 0, StitchSpaceHigh = 99;

struct TStitchSettings {
    int32_t SpaceFirst = 2;
    int32_t SpaceSecond = 2;
    std::array<TStitchLine, 3> Line {};
    int32_t DrawTypeFirst = 0;
    int32_t DrawTypeSecond = 0;

    TStitchSettings();
};

// The defaults for what the file lacks; a kind outside 0..5 gives that
// line's default kind, and dots, gaps, spaces and draw types are held to
// their ranges.
TStitchSettings ReadStitchSettings(const QString& file);
bool WriteStitchSettings(const QString& file, const TStitchSettings& settings);
QString StitchSettingsFile();
