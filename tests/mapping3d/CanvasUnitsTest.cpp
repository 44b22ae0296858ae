// The fabric window's sizes in the canvas unit and back in pixels.
#include "mapping3d/Fabric3D_F.h"

#include <gtest/gtest.h>

namespace {

constexpr int Dot = 0, Inch = 1, Cm = 2;

} // namespace

TEST(CanvasUnits, SizesShowInTheUnitAndComeBackAsPixels)
{
    struct Case {
        int32_t pixels;
        int unit;
        int dpi;
        const char* shown;
    };
    // Pixels over DPI are inches, times 2.54 for centimetres, shown with two decimals: 1248 / 160
    // gives 7.80, and 160 pixels at 160 DPI are one inch, 2.54 cm. Dots ignore the DPI and stay
    // whole.
    for (const Case& c :
        { Case { 250, Inch, 100, "2.50" }, Case { 250, Dot, 100, "250" }, Case { 160, Cm, 160, "2.54" },
            Case { 1248, Inch, 160, "7.80" }, Case { 0, Cm, 72, "0.00" }, Case { 1, Inch, 3, "0.33" } }) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(TFabric3DForm::UnitText(c.pixels, c.unit, c.dpi), QString::fromLatin1(c.shown));
    }
    // Fractions are cut, not rounded: 2.53 cm at 160 DPI is about 159.4 pixels and gives 159. Text
    // that is no number, nan and a value far beyond int32_t such as 1e300 give 0.
    struct Back {
        const char* text;
        int unit;
        int dpi;
        int32_t pixels;
    };
    // cm: trunc(DPI x value x 0.3937007874015748); inch: trunc(DPI x value).
    for (const Back& b : { Back { "2.50", Inch, 100, 250 }, Back { "2.54", Cm, 160, 160 },
             Back { "2.53", Cm, 160, 159 }, Back { "0.999", Inch, 100, 99 }, Back { "-1.5", Inch, 100, -150 },
             Back { "37", Dot, 100, 37 }, Back { "37.9", Dot, 100, 37 }, Back { "x", Cm, 100, 0 },
             Back { "", Inch, 100, 0 }, Back { "1e300", Inch, 100, 0 }, Back { "nan", Cm, 100, 0 } }) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(TFabric3DForm::UnitPixels(QString::fromLatin1(b.text), b.unit, b.dpi), b.pixels);
    }
}
