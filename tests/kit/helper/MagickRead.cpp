// Reads a picture with GraphicsMagick itself, as other programs built on it
// read it, and prints its size and the colour of every pixel:
//   <width> <height>
//   one line per row: RRGGBB of each pixel, separated by spaces
// Exits with 1 when GraphicsMagick cannot read the file.
#include <Magick++.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    Magick::InitializeMagick(*argv);
    try {
        Magick::Image image;
        image.read(argv[1]);
        const unsigned width = image.columns(), height = image.rows();
        std::printf("%u %u\n", width, height);
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                const Magick::ColorRGB c = image.pixelColor(x, y);
                std::printf("%s%02X%02X%02X", x ? " " : "", unsigned(c.red() * 255 + 0.5),
                    unsigned(c.green() * 255 + 0.5), unsigned(c.blue() * 255 + 0.5));
            }
            std::printf("\n");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
