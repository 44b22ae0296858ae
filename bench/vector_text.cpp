// A rich text of 5 000 glyphs (DejaVu Sans, Serif and Sans Mono, sizes 8 to
// 72 pixels, in runs of ten glyphs, lines of sixty) laid out and painted at
// zoom 1 onto a 1920 x 1080 view, as the canvas paints it (TextLayoutPaint).
// Floor: Cairo drawing the same glyphs at the same places through cairo-ft
// with the same font files and sizes (CairoText).
#include "BenchOffscreen.h"

#include "platform/gdi/GlyphCache.h"
#include "vector/LogFont.h"
#include "vector/RichTextLayout.h"
#include "vector/TextEditor.h"
#include "vector/VecPainter.h"
#include "vector/VectorUndo.h"
#include "vector/WordList.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Line breaks count as glyphs too: each sixtieth typed character is one, so 5000 gives 83 breaks
// and 4917 letters.
const int GlyphCount = bench::smokeRun() ? 300 : 5000;
constexpr int Width = 1920;
constexpr int Height = 1080;
const char* const Faces[] = { "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono" };

// Both benchmarks draw this one text. The editor is bound to the list and the undo by address, so
// they are declared before it and destroyed after it.
struct Scene {
    TVecList list;
    VQVectorUndo undo;
    TTextEditor editor;
    TVecData* text = nullptr;
    Scene()
    {
        editor.Bind(&list, &undo, 0, {});
        editor.BeginNew(NewRichText(0, QPoint(10, 80), editor.Panel, true));
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        for (int i = 0; i < GlyphCount; ++i) {
            // Face, size and colour depend on the run alone. Sizes step by 7 and wrap at 65: run 0
            // has 8, run 9 has 71, run 10 has 8 + 70 % 65 = 13.
            const int run = i / 10;
            editor.Panel.Face = QLatin1String(Faces[run % 3]);
            editor.Panel.Size = 8 + (run * 7) % 65;
            editor.Panel.Color = 0x102030u * uint32_t(run % 7);
            editor.TypeText(i % 60 == 59 ? QStringLiteral("\n") : QString(letters[i % letters.size()]));
        }
        // Fetched while the edit is still open; the benchmarks use the pointer after End.
        text = editor.Current();
        editor.End();
    }
};

// Built on the first call, which both benchmarks make ahead of their timed loop. A static at
// namespace scope would be built before main had started.
Scene& scene()
{
    static Scene s;
    return s;
}

void BM_TextLayoutPaint(benchmark::State& state)
{
    Scene& s = scene();
    QImage view(Width, Height, QImage::Format_ARGB32_Premultiplied);
    TVecPaintSettings settings;
    for (auto _ : state) {
        view.fill(Qt::white);
        // Fitting and layout are repeated in each pass, so their cost is in the time. The Cairo
        // side works out its positions once, before timing.
        FitTextBox(*s.text);
        LayoutTextOnPath(*s.text);
        QPainter painter(&view);
        painter.setRenderHint(QPainter::Antialiasing);
        TVecPainter(painter, settings).Draw(*s.text);
        painter.end();
        benchmark::DoNotOptimize(view.constBits());
    }
}

// Fontconfig picks the closest installed font, which need not be the one named. Both substitutions
// have to precede the match. The result is empty when no file is found.
QString fileOf(const char* face)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    QString path;
    // The string belongs to the match pattern, so it is copied into path before that pattern is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = QString::fromUtf8(reinterpret_cast<const char*>(file));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

void BM_CairoText(benchmark::State& state)
{
    Scene& s = scene();
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face ft[3];
    cairo_font_face_t* faces[3];
    for (int f = 0; f < 3; ++f) {
        FT_New_Face(library, fileOf(Faces[f]).toUtf8().constData(), 0, &ft[f]);
        faces[f] = cairo_ft_font_face_create_for_ft_face(ft[f], 0);
    }
    // The glyphs at the places the layout gives them, in runs of one font.
    struct Run {
        int face;
        double em;
        double r, g, b;
        std::vector<cairo_glyph_t> glyphs;
    };
    std::vector<Run> runs;
    const TWordList& words = *s.text->Words;
    double x = s.text->TextOrigin.x(), y = s.text->TextOrigin.y();
    for (int l = 0; l < words.LineCount(); ++l)
        for (const auto& g : words.Lines[size_t(l)]->Glyphs) {
            // A break draws nothing: it returns x to the origin and moves y down by 0.8 of the
            // next line's height times the break's spacing factor. A height of 50 at factor 1
            // gives 40; after the last line the step is 0.
            if (IsLineBreak(*g)) {
                x = s.text->TextOrigin.x();
                y += 0.8 * (l + 1 < words.LineCount() ? words.Lines[size_t(l + 1)]->LineHeight : 0) * g->LineSpacingFactor;
                continue;
            }
            const QString face = FaceName(g->GlyphFont);
            const int f = face == QLatin1String(Faces[0]) ? 0 : face == QLatin1String(Faces[1]) ? 1 : 2;
            const double em = gdi::GlyphCache::Instance().Metrics(GlyphStyleOf(*g, g->GlyphFont.lfHeight)).EmSize;
            // Colour is not compared: the typed text changes face every ten characters and colour
            // only at those same places, so the first glyph's colour holds for the run. Red is the
            // low byte: 0x102030 gives 48, 32, 16.
            if (runs.empty() || runs.back().face != f || runs.back().em != em)
                runs.push_back({ f, em, (g->GlyphColor & 0xFF) / 255.0, ((g->GlyphColor >> 8) & 0xFF) / 255.0,
                    ((g->GlyphColor >> 16) & 0xFF) / 255.0, {} });
            // Cairo takes glyph indices, not character codes. One code unit is enough because the
            // text is plain ASCII.
            runs.back().glyphs.push_back({ FT_Get_Char_Index(ft[f], g->Character[0]), x, y });
            x += g->Advance * g->SpacingFactor;
        }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (const Run& run : runs) {
            cairo_set_font_face(cr, faces[run.face]);
            cairo_set_font_size(cr, run.em);
            cairo_set_source_rgb(cr, run.r, run.g, run.b);
            cairo_show_glyphs(cr, run.glyphs.data(), int(run.glyphs.size()));
        }
        // Finishes any pending drawing before the pixels are read directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    // The context holds a reference to the last font face set on it, so it goes before the faces.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    for (int f = 0; f < 3; ++f) {
        cairo_font_face_destroy(faces[f]);
        FT_Done_Face(ft[f]);
    }
    FT_Done_FreeType(library);
}

} // namespace

BENCHMARK(BM_TextLayoutPaint)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(20));
BENCHMARK(BM_CairoText)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(20));

int main(int argc, char** argv)
{
    // These strings must match the function names, under which BENCHMARK registers them.
    return bench::runOffscreenWithRatios<QGuiApplication>(argc, argv, { { "BM_TextLayoutPaint", "BM_CairoText" } });
}
