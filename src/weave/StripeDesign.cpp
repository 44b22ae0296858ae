/*
 * Holds a design's two stripe lists, edits them by grid row, keeps them in an ini file and turns
 * them into bitmaps. Grid rows count from 1 and list positions from 0, hence the row - 1
 * throughout. A row may be a placeholder, whose Set is 0, and Complete records for each list
 * whether it is free of them. Editing a list leaves the bitmaps alone; they follow when
 * MakeStripeImage is called with remakeParts. With 8 bits a stripe's colour is its palette index,
 * otherwise its own red, green and blue.
 */
#include "weave/StripeDesign.h"

#include "colour/Palette.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cmath>

namespace {

// These words are part of the file format: list 0 yields the sections Warp0, Warp1 and so on and
// the key "Warp Count". With a changed word the count of an existing file would read as 0.
const char* const ListPrefix[2] = { "Warp", "Weft" };

QString sectionOf(int list, int position)
{
    return QString::fromLatin1(ListPrefix[list]) + QString::number(position);
}

QString countKey(int list)
{
    return QString::fromLatin1(ListPrefix[list]) + QStringLiteral(" Count");
}

const QString LengthInchKey = QStringLiteral("Length Inch");
const QString LengthCmKey = QStringLiteral("Length Cm");

// The inches and centimetres a stripe was typed with, when the file keeps
// them and they still give its pixels.
void readTypedLength(const platform::TIniFile& ini, const QString& section, int dpi, TStripeItem& stripe)
{
    // Both numbers must parse. A missing key reads as an empty text, which does not, and the
    // stripe then keeps the lengths it got from its pixels.
    bool inchesRead = false, centimetresRead = false;
    const float inches = ini.ReadString(section, LengthInchKey, QString()).toFloat(&inchesRead);
    const float centimetres = ini.ReadString(section, LengthCmKey, QString()).toFloat(&centimetresRead);
    if (inchesRead && centimetresRead)
        TakeTypedLength(stripe, inches, centimetres, dpi);
}

} // namespace

// Stores the index and, when there is a palette, the colour values too, so the stripe can be read
// either way.
void TStripeDesign::takeCurrentColour(TStripeItem& stripe) const
{
    stripe.ColorIndex = uint8_t(CurrentIndex);
    if (Palette) {
        const TColorData& c = Palette->GetColorData(CurrentIndex);
        stripe.Blue = c.GetBlue();
        stripe.Green = c.GetGreen();
        stripe.Red = c.GetRed();
    }
}

// A row past the end appends one stripe, however far past it lies. A placeholder becomes a default
// stripe first, and a set stripe keeps its length and changes only its colour.
void TStripeDesign::ColourCell(int list, int row)
{
    TStripeList& stripes = Lists[size_t(list)];
    if (row < 1)
        return;
    if (!InRange(list, row)) {
        TStripeItem stripe = DefaultStripe(Dpi);
        takeCurrentColour(stripe);
        stripes.push_back(stripe);
        return;
    }
    TStripeItem& stripe = stripes[size_t(row - 1)];
    if (!stripe.Set) {
        stripe = DefaultStripe(Dpi);
        // Looked up again rather than set to true, since other placeholders may remain in the
        // list.
        Complete[size_t(list)] = !HasPlaceholder(stripes);
    }
    takeCurrentColour(stripe);
}

// With 8 bits the stripe's index is returned and the palette stays as it is. Otherwise the
// stripe's colour is written over the current palette entry and that entry is returned. -1 means
// nothing was picked.
int TStripeDesign::PickCellColour(int list, int row)
{
    if (!InRange(list, row) || !Palette)
        return -1;
    const TStripeItem& stripe = Lists[size_t(list)][size_t(row - 1)];
    if (BitCount == 8)
        return stripe.ColorIndex;
    Palette->SetRGB(CurrentIndex, stripe.Red, stripe.Green, stripe.Blue);
    return CurrentIndex;
}

// The placeholder goes above the given row, which must exist, so this cannot append to a list.
bool TStripeDesign::InsertPlaceholder(int list, int row)
{
    if (!InRange(list, row))
        return false;
    TStripeList& stripes = Lists[size_t(list)];
    stripes.insert(stripes.begin() + (row - 1), TStripeItem());
    Complete[size_t(list)] = false;
    return true;
}

bool TStripeDesign::DeleteRow(int list, int row)
{
    if (!InRange(list, row))
        return false;
    TStripeList& stripes = Lists[size_t(list)];
    stripes.erase(stripes.begin() + (row - 1));
    return true;
}

void TStripeDesign::StepMethod(int list, int row)
{
    if (!InRange(list, row))
        return;
    TStripeList& stripes = Lists[size_t(list)];
    // The row above decides the cycle: under a smReverse stripe a step past smCenter lands on
    // smReverse, elsewhere a step past smReverse lands on smNormal. Row 1 has nothing above it and
    // follows the second rule.
    const bool underReverse = row >= 2 && stripes[size_t(row - 2)].Method == smReverse;
    uint8_t& method = stripes[size_t(row - 1)].Method;
    ++method;
    if (underReverse && method > smCenter)
        method = smReverse;
    else if (!underReverse && method > smReverse)
        method = smNormal;
}

// Judges the form alone: "2.5" is valid as a length but not as a repeat, and columns other than
// these two are refused. Zero and negative numbers pass here and are left to checkCellValue.
bool TStripeDesign::IsValidCellText(const QString& text, int column)
{
    if (text.isEmpty() || text == QStringLiteral("."))
        return false;
    bool ok = false;
    if (column == ColLength)
        text.toFloat(&ok);
    else if (column == ColRepeat)
        text.toInt(&ok);
    return ok;
}

// Refuses negative values and lets a zero stand only while the other stripes still give the list
// some length. Otherwise it replaces text by a small default, so that a zero cannot leave the list
// without length.
bool TStripeDesign::checkCellValue(int list, int row, int column, QString& text) const
{
    const double value = text.toDouble();
    if (value > 0)
        return true;
    if (value < 0)
        return false;
    const TStripeList& stripes = Lists[size_t(list)];
    int64_t others = 0;
    // The edited row is left out of the sum, as its old value is about to go.
    for (size_t i = 0; i < stripes.size() && int(i) < StripeGridRows - 1; ++i)
        if (int(i) != row - 1)
            others += int64_t(stripes[i].Length) * stripes[i].Repetition;
    if (others > 0)
        return true;
    if (column == ColRepeat)
        text = QStringLiteral("1");
    else if (Unit == suDot)
        text = QString::number(OneCentimetre(Dpi));
    else if (Unit == suInch)
        text = QString::number(0.39370078740157477, 'g', 17);
    else
        text = QStringLiteral("1");
    return true;
}

// Unchanged covers a missing row, a placeholder and blank input; Refused means the input was
// judged and turned down. After the checks text counts, not typed, because checkCellValue may have
// replaced it.
TCellEdit TStripeDesign::SetCellValue(int list, int row, int column, const QString& typed)
{
    if (!InRange(list, row) || !Lists[size_t(list)][size_t(row - 1)].Set || typed.trimmed().isEmpty())
        return TCellEdit::Unchanged;
    QString text = typed;
    if (!IsValidCellText(typed, column) || !checkCellValue(list, row, column, text))
        return TCellEdit::Refused;
    TStripeItem& stripe = Lists[size_t(list)][size_t(row - 1)];
    if (column == ColLength)
        return SetStripeLength(stripe, text.toFloat(), Unit, Dpi) ? TCellEdit::Applied : TCellEdit::Refused;
    const double repetition = std::trunc(text.toDouble());
    // Tested before the cast, as 70000 would wrap to 4464 in 16 bits. Negative numbers were
    // already refused by checkCellValue.
    if (repetition > MaxStripeRepetition)
        return TCellEdit::Refused;
    stripe.Repetition = int16_t(repetition);
    return TCellEdit::Applied;
}

QString TStripeDesign::CellValue(int list, int row, int column) const
{
    if (!InRange(list, row))
        return QString();
    const TStripeItem& s = Lists[size_t(list)][size_t(row - 1)];
    if (column == ColRepeat)
        return QString::number(s.Repetition);
    if (Unit == suDot)
        return QString::number(s.Length);
    // Shows the stored inches or centimetres instead of working them out from the pixels, which
    // are whole numbers and would lose part of a typed length.
    return QString::number(Unit == suInch ? s.Inches : s.Centimetres, 'f', 2);
}

// The warp wins when both lists have stripes, and the weft is then overwritten. The weft is the
// source only when the warp has none; with neither, nothing changes.
void TStripeDesign::MakeSame()
{
    const int source = HasStripes(StripeWarp) ? StripeWarp : HasStripes(StripeWeft) ? StripeWeft : -1;
    if (source < 0)
        return;
    const int target = 1 - source;
    Lists[size_t(target)] = Lists[size_t(source)];
    Complete[size_t(target)] = Complete[size_t(source)];
}

// Kind 0 or 1 empties that list and 2 empties both. An empty list counts as complete. Only
// emptying both puts the palette's use count back to SavedUseColor, since a remaining list may
// still need its colours.
void TStripeDesign::DeleteStripes(int kind)
{
    for (int list = 0; list < 2; ++list)
        if (kind == list || kind == 2) {
            Lists[size_t(list)].clear();
            Complete[size_t(list)] = true;
        }
    if (kind == 2 && BitCount == 8 && Palette)
        Palette->SetUseColor(uint16_t(SavedUseColor));
}

void TStripeDesign::OwnColoursAdded(int useBefore, int countBefore)
{
    if (BitCount != 8 || !Palette || Palette->GetUseColor() <= useBefore)
        return;
    // Additions that follow directly on each other join into one run: growing from 10 to 14 and
    // then from 14 to 16 records 10 to 16. If the count moved in between, a new run starts at
    // useBefore.
    if (OwnColours.FromUse < 0 || OwnColours.ToUse != useBefore)
        OwnColours = { useBefore, countBefore, -1 };
    OwnColours.ToUse = Palette->GetUseColor();
}

// True only while the palette's use count still stands where the last recorded addition left it.
bool TStripeDesign::OwnColoursOnTop() const
{
    return BitCount == 8 && Palette && OwnColours.FromUse >= 0 && OwnColours.ToUse > OwnColours.FromUse
        && Palette->GetUseColor() == OwnColours.ToUse;
}

void TStripeDesign::SetThickness(double value)
{
    const float v = float(value);
    if (Unit == suInch)
        Thickness = int64_t(std::trunc(double(v) * Dpi));
    else if (Unit == suCm)
        Thickness = int64_t(std::trunc(double(v) * Dpi * 0.39370078740157477));
    else
        Thickness = int64_t(std::trunc(v));
}

double TStripeDesign::ThicknessInUnit() const
{
    // A thickness not above zero is shown as one inch: at 300 dpi that is 300 dots, 1 inch or 2.54
    // cm.
    const double pixels = Thickness > 0 ? double(Thickness) : double(Dpi);
    if (Unit == suInch)
        return pixels / Dpi;
    if (Unit == suCm)
        return pixels * 2.54 / Dpi;
    return pixels;
}

QString TStripeDesign::LengthText(int list, const QString& unitText) const
{
    const double pixels = double(StripeLength[size_t(list)]);
    if (Unit == suInch || Unit == suCm) {
        // StripeLength, filled by MakeStripeImage, decides here only whether there is a length to
        // show; the figure itself is summed from the list in the chosen unit.
        const double length = pixels > 0 ? GetStripeLengthInUnit(Lists[size_t(list)], Unit) : 0.0;
        return QString::asprintf("%.2f ", length) + unitText;
    }
    return QString::asprintf("%.0f ", pixels) + unitText;
}

TMessageCode TStripeDesign::makePattern()
{
    TStripeMixer mixer(Palette, Overlap);
    const int saved = Palette ? Palette->GetUseColor() : 0;
    // A false result from CrossStripes is reported as a full palette.
    const bool full = !CrossStripes(PatternBitmap, PartBitmap[StripeWarp], PartBitmap[StripeWeft], CrossMethod, mixer);
    if (BitCount == 8 && Palette) {
        // The highest index the mixer reached is kept in StripeUseColor, while the palette's own
        // use count goes back to its value before the crossing.
        StripeUseColor = std::max(StripeUseColor, mixer.HighestIndex);
        Palette->SetUseColor(uint16_t(saved));
    }
    return full ? StripeMixturePaletteFull : 0;
}

// Without remakeParts the strips of the last call are crossed again as they are, which is enough
// when only the crossing changed. An error does not stop the work; the last code that is not zero
// is returned.
TMessageCode TStripeDesign::MakeStripeImage(bool remakeParts)
{
    StripeUseColor = Palette ? Palette->GetUseColor() : 0;
    const int bpp = BitCount == 8 ? 1 : 3;
    TMessageCode code = 0;
    if (remakeParts)
        for (int list = 0; list < 2; ++list) {
            StripeLength[size_t(list)] = 0;
            PartBitmap[size_t(list)].Clear();
            // Such a list keeps a length of 0 and a cleared strip, which is how the choice below
            // knows to leave it out.
            if (!HasStripes(list) || GetStripeLength(Lists[size_t(list)]) <= 0)
                continue;
            StripeLength[size_t(list)] = GetStripeLength(Lists[size_t(list)]);
            // The other list, together with Thickness, decides how thick this strip is, since the
            // two are laid across each other.
            const int64_t height = GetStripeThickness(Lists[size_t(1 - list)], Thickness);
            if (TMessageCode c = MakeStripePart(Lists[size_t(list)], height, bpp, list == StripeWeft,
                    PartBitmap[size_t(list)]))
                code = c;
        }
    const bool warp = !PartBitmap[StripeWarp].Empty(), weft = !PartBitmap[StripeWeft].Empty();
    if (warp && weft) {
        if (TMessageCode c = makePattern())
            code = c;
    } else if (warp || weft) {
        // A single strip is the whole pattern and needs no mixing.
        PatternBitmap = PartBitmap[warp ? StripeWarp : StripeWeft];
    } else {
        PatternBitmap.Clear();
    }
    return code;
}

void TStripeDesign::LoadIni(const QString& path, QString& angle)
{
    const platform::TIniFile ini(path);
    const QString info = QStringLiteral("Information");
    for (int list = 0; list < 2; ++list) {
        TStripeList& stripes = Lists[size_t(list)];
        stripes.clear();
        // Bounds the loop, whatever count the file claims.
        const int count = std::clamp(ini.ReadInteger(info, countKey(list), 0), 0, 4096);
        for (int j = 0; j < count; ++j) {
            const QString section = sectionOf(list, j);
            TStripeItem s;
            if (BitCount == 8) {
                const int index = ini.ReadInteger(section, QStringLiteral("Color Index"), 0);
                // A stripe whose index lies outside the palette is dropped, so the list can end up
                // shorter than the count. Without a palette an 8-bit design loads no stripes.
                if (!Palette || index < 0 || index >= Palette->GetColorCount())
                    continue;
                s.ColorIndex = uint8_t(index);
                // Raises the use count to take in the loaded index; it is never lowered here.
                if (Palette->GetUseColor() < index)
                    Palette->SetUseColor(uint16_t(index));
            } else {
                s.Blue = uint8_t(ini.ReadInteger(section, QStringLiteral("Color Blue"), 0));
                s.Green = uint8_t(ini.ReadInteger(section, QStringLiteral("Color Green"), 0));
                s.Red = uint8_t(ini.ReadInteger(section, QStringLiteral("Color Red"), 0));
            }
            s.Method = uint8_t(std::clamp(ini.ReadInteger(section, QStringLiteral("Method"), 0), 0, 2));
            // Limited before the cast to 16 bits below, so a large number in the file ends at the
            // limit instead of wrapping.
            const int length = std::clamp(ini.ReadInteger(section, QStringLiteral("Length"), OneCentimetre(Dpi)),
                -32768, int(MaxStripeLength));
            s.Repetition = int16_t(
                std::clamp(ini.ReadInteger(section, QStringLiteral("Repetition"), 1), -32768, int(MaxStripeRepetition)));
            // The pixels come first, because readTypedLength weighs the typed lengths against
            // them.
            SetStripePixels(s, int16_t(length), Dpi);
            FixNegativeStripe(s, Dpi);
            readTypedLength(ini, section, Dpi, s);
            s.Set = 1;
            stripes.push_back(s);
        }
    }
    angle = ini.ReadString(info, QStringLiteral("Angle"), QStringLiteral("0"));
}

void TStripeDesign::SaveIni(const QString& path, const QString& angle)
{
    platform::TIniFile ini(path);
    const QString info = QStringLiteral("Information");
    for (int list = 0; list < 2; ++list) {
        TStripeList& stripes = Lists[size_t(list)];
        const int old = ini.ReadInteger(info, countKey(list), 0);
        // Removes the sections a longer list left behind: with 5 stripes in the file and 3 now,
        // positions 3 and 4 go. The old count has to be read before the new one is written, and
        // the fixed limit bounds the loop.
        for (int j = int(stripes.size()); j < old && j < 65536; ++j)
            ini.EraseSection(sectionOf(list, j));
        ini.WriteInteger(info, countKey(list), int(stripes.size()));
        for (int j = 0; j < int(stripes.size()); ++j) {
            TStripeItem& s = stripes[size_t(j)];
            if (!s.Set)
                continue;
            // s refers to the list's own stripe, so the correction stays in the design as well as
            // going to the file.
            FixNegativeStripe(s, Dpi);
            const QString section = sectionOf(list, j);
            if (BitCount == 8) {
                ini.WriteInteger(section, QStringLiteral("Color Index"), s.ColorIndex);
            } else {
                ini.WriteInteger(section, QStringLiteral("Color Blue"), s.Blue);
                ini.WriteInteger(section, QStringLiteral("Color Green"), s.Green);
                ini.WriteInteger(section, QStringLiteral("Color Red"), s.Red);
            }
            ini.WriteInteger(section, QStringLiteral("Method"), s.Method);
            ini.WriteInteger(section, QStringLiteral("Length"), s.Length);
            // The length as typed, beside the pixels that are laid.
            ini.WriteString(section, LengthInchKey, QString::number(double(s.Inches), 'g', 9));
            // Nine significant digits are enough to read a float back exactly.
            ini.WriteString(section, LengthCmKey, QString::number(double(s.Centimetres), 'g', 9));
            ini.WriteInteger(section, QStringLiteral("Repetition"), s.Repetition);
        }
    }
    ini.WriteString(info, QStringLiteral("Angle"), angle);
    ini.UpdateFile();
}
