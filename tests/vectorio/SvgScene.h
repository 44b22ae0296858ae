// A small scene of every kind the SVG dialect carries, for the writer's
// golden text and the round trips.
#pragma once

#include "imaging/SarvikBitmap.h"
#include "vectorio/SvgExport.h"
#include "vector/VecTestSupport.h"

#include <memory>

namespace svgtest {

// Builds vector objects in memory and turns a list of them into SVG bytes. The small helpers each
// prepare one curve, bitmap, pattern or text; scene() combines them, sets the remaining fields by
// hand and returns the list that owns the objects, and svgOf() passes such a list to ExportSVG.
// Order matters in two places: an object needs its Bounds before it is given a pattern, and its
// words before anything is stored in them.
inline std::unique_ptr<TVecData> bezier(std::initializer_list<QPointF> points, int32_t layer = 0)
{
    auto object = vectest::curve(points, layer);
    object->Kind = VecBezier;
    return object;
}

// A 24-bit tile of two colour halves.
inline std::unique_ptr<TSarvikBitmap> tile(int w, int h, uint32_t left, uint32_t right)
{
    auto bitmap = std::make_unique<TSarvikBitmap>();
    bitmap->Create(w, h, nullptr, 24);
    bitmap->FillRect(left, 0, 0, w / 2, h);
    // Integer division puts the spare column of an odd width in the right half: at w = 5 the left
    // half is 2 wide and the right 3.
    bitmap->FillRect(right, w / 2, 0, w, h);
    return bitmap;
}

inline void givePattern(TVecData& object, uint32_t a, uint32_t b)
{
    object.HasPattern = 1;
    object.PatternTile = tile(16, 8, a, b);
    // Sized from Bounds, which must therefore be set already; the tile above keeps its 16 x 8
    // whatever the object's size.
    object.PatternImage = tile(object.Bounds.right - object.Bounds.left, object.Bounds.bottom - object.Bounds.top, a, b);
    object.PatternAngle = 15;
    object.PatternOffsetX = 3;
    object.PatternOffsetY = -4;
    object.PatternScaleX = 120;
    object.PatternScaleY = 80;
}

inline void fillText(TVecData& text, std::initializer_list<const char16_t*> lines)
{
    // Only the word list of the temporary is kept, so whatever the old Words held, a link to a
    // path included, is lost, while fields such as Kind stay as they were.
    auto fresh = vectest::text(lines);
    text.Words = std::move(fresh->Words);
    text.Count = text.Words->CharCount();
    // Every line but the last ends in a line-break item.
    for (size_t l = 0; l + 1 < text.Words->Lines.size(); ++l)
        text.Words->Lines[l]->Glyphs.push_back(vectest::glyph(u'\r'));
    // Counted again because the loop above has added glyphs. The heights follow for the same
    // reason: the break glyphs need theirs too.
    text.Count = text.Words->CharCount();
    for (auto& line : text.Words->Lines)
        for (auto& g : line->Glyphs)
            g->GlyphFont.lfHeight = 16;
}

// Polygon; closed solid and closed dashed curves; two patterned curves;
// a plain text turned by 30 degrees; a rich text; a text on a path; a motif
// with two elements.
inline TVecList scene()
{
    TVecList list;
    // A polygon's vertices are the first n + 1 of its 3n + 1 points.
    auto polygon = vectest::curve({ { 10, 10 }, { 50, 10 }, { 50, 40 }, { 50, 40 }, { 50, 40 }, { 50, 40 }, { 50, 40 } });
    // Seven points make n = 2, so the vertices are (10,10), (50,10) and (50,40); the other four
    // only repeat the last.
    polygon->Filled = 1;
    polygon->FillColor = 0x00FF00;
    list.push_back(std::move(polygon));

    // The last point misses the first by 0.7 and 0.2, so the Closed flag, not matching ends,
    // closes this curve.
    auto solid = bezier({ { 20, 20 }, { 30, 10 }, { 40, 10 }, { 60, 20 }, { 70, 40 }, { 40, 50 }, { 20.7, 20.2 } });
    solid->Closed = 1;
    solid->Filled = 1;
    solid->FillColor = 0x0000FF;
    solid->RoundCaps = 1;
    list.push_back(std::move(solid));

    auto dashed = bezier({ { 100, 20 }, { 110, 10 }, { 120, 10 }, { 130, 20 }, { 140, 40 }, { 120, 50 }, { 100, 21 } });
    dashed->Closed = 1;
    dashed->DashStyle = 1;
    dashed->LineWidth = 3;
    list.push_back(std::move(dashed));

    for (int i = 0; i < 2; ++i) {
        // The literal 200.0 makes the sum a double; a plain int sum with i would be a narrowing
        // conversion inside the braces and not compile.
        auto patterned = bezier({ { 200.0 + 60 * i, 100 }, { 240.0 + 60 * i, 100 }, { 240.0 + 60 * i, 140 },
            { 200.0 + 60 * i, 140 } });
        patterned->Closed = 1;
        patterned->Filled = 1;
        patterned->WindingFill = 1;
        givePattern(*patterned, 0x0000C0, 0xC0C000);
        list.push_back(std::move(patterned));
    }

    auto plain = std::make_unique<TVecData>(0);
    plain->Kind = VecPlainText;
    plain->Text = QStringLiteral("Warp & weft");
    plain->Font.lfHeight = 24;
    // Escapement counts tenths of a degree, so 300 is the 30 degree turn.
    plain->Font.lfEscapement = 300;
    plain->Font.lfWeight = 700;
    SetFaceName(plain->Font, QStringLiteral("Sans"));
    plain->LineColor = 0x102030;
    plain->Bounds = { 300, 300, 400, 330 };
    list.push_back(std::move(plain));

    auto rich = std::make_unique<TVecData>(0);
    // The < and & must be escaped in XML, so this text covers both.
    fillText(*rich, { u"Ab<", u"c&d" });
    rich->Kind = VecPathText;
    rich->ResizePoints(5);
    rich->Bounds = { 400, 400, 480, 440 };
    rich->TextOrigin = { 400, 420 };
    rich->TextCentre = { 440, 420 };
    rich->TextBoxA = 7;
    rich->TextBoxB = 9;
    rich->Words->Lines[0]->Glyphs[1]->GlyphColor = 0x0000FF;
    rich->Words->Lines[0]->Glyphs[1]->GlyphFont.lfItalic = 1;
    // A run starts where face, height, colour or scale change.
    rich->Words->Lines[1]->Glyphs[0]->GlyphFont.lfWeight = 700;
    // By the rule above it is the colour, not the weight, that starts a run here.
    rich->Words->Lines[1]->Glyphs[0]->GlyphColor = 0x00AA00;
    list.push_back(std::move(rich));

    auto path = bezier({ { 500, 500 }, { 550, 450 }, { 600, 450 }, { 650, 500 } });
    auto onPath = std::make_unique<TVecData>(0);
    fillText(*onPath, { u"ok" });
    onPath->Kind = VecPathText;
    onPath->ResizePoints(5);
    onPath->Bounds = { 500, 450, 650, 500 };
    // Set after fillText, which replaces Words. The two objects now refer to each other and must
    // live equally long.
    onPath->Words->Path = path.get();
    path->PathOwner = onPath.get();
    for (auto& g : onPath->Words->Lines[0]->Glyphs) {
        g->OnPath = 1;
        g->PathX = 510.5;
        g->PathY = 490.25;
        g->TangentX = 0.75;
        g->NormalY = -1;
    }
    // Moving a unique_ptr leaves its object in place, so both links still hold once the list owns
    // the pair.
    list.push_back(std::move(path));
    list.push_back(std::move(onPath));

    auto motif = bezier({ { 100, 600 }, { 150, 600 }, { 250, 600 }, { 300, 600 } });
    motif->MotifPath = 1;
    motif->MotifMode = 1;
    motif->MotifCount = 2;
    motif->MotifScale = 0.5;
    // Size and centre match the box of the two elements below: x 100 to 120 and y 600 to 610 give
    // 20 x 10 around (110, 605).
    motif->MotifWidth = 20;
    motif->MotifHeight = 10;
    motif->MotifCentreX = 110;
    motif->MotifCentreY = 605;
    motif->Children.push_back(bezier({ { 100, 600 }, { 110, 600 }, { 120, 600 }, { 120, 610 } }));
    motif->Children.push_back(bezier({ { 100, 610 }, { 105, 605 }, { 115, 605 }, { 120, 600 } }));
    // Kept by hand beside Children, so it must change with the number of elements pushed.
    motif->ChildCount = 2;
    list.push_back(std::move(motif));
    return list;
}

// The list as an 800 x 700 SVG document.
inline QByteArray svgOf(TVecList& list)
{
    TSvgExportSource source;
    source.List = &list;
    // Large enough for scene(), whose coordinates reach 650 across and 610 down.
    source.Width = 800;
    source.Height = 700;
    return ExportSVG(source);
}

} // namespace svgtest
