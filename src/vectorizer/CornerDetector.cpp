// Corner detection over a grey copy of the image: gradient products of
// fixed 3 x 3 kernels, summed under a 12 x 12 Gaussian window, the Harris
// response normalised to 1000, kept from 500 up where it is a 3 x 3 maximum.
//
// The window sums need the products of 12 rows around a row and the
// suppression the responses of 3 rows, so the products live in a ring of
// 12 rows and only the response plane is kept whole.
#include "vectorizer/ImageVectorizer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int WindowSize = 12;
constexpr float ResponseK = 0.04f;
constexpr float Threshold = 500.0f;

struct ProductRow {
    std::vector<int32_t> xx, yy, xy;
};

// Products of row y; the window reads 255 above, below and left of the
// image and keeps the last column's own pixels at the right edge.
void gradientRow(const TVectorizerImage& grey, int y, ProductRow& out)
{
    const int w = grey.Width, h = grey.Height;
    const uint8_t* rows[3] = { y > 0 ? grey.Row(y - 1) : nullptr, grey.Row(y), y < h - 1 ? grey.Row(y + 1) : nullptr };
    int win[3][3];
    for (auto& r : win)
        std::fill(std::begin(r), std::end(r), 255);
    for (int x = 0; x < w; ++x) {
        for (int r = 0; r < 3; ++r) {
            if (!rows[r])
                continue;
            win[r][1] = rows[r][x];
            if (x > 0)
                win[r][0] = rows[r][x - 1];
            if (x < w - 1)
                win[r][2] = rows[r][x + 1];
        }
        const int gx = (win[0][2] + win[1][2] + win[2][2]) - (win[0][0] + win[1][0] + win[2][0]);
        const int gy = (win[2][0] + win[2][1] + win[2][2]) - (win[0][0] + win[0][1] + win[0][2]);
        out.xx[size_t(x)] = gx * gx;
        out.yy[size_t(x)] = gy * gy;
        out.xy[size_t(x)] = gx * gy;
    }
}

} // namespace

const std::array<std::array<float, 12>, 12>& ImageVectorizer::CornerWindow()
{
    static const std::array<std::array<float, 12>, 12> table = [] {
        std::array<std::array<double, 12>, 12> raw {};
        double sum = 0;
        for (int k = 0; k < WindowSize; ++k)
            for (int l = 0; l < WindowSize; ++l) {
                const double dk = k - 5.5, dl = l - 5.5;
                raw[size_t(k)][size_t(l)] = std::exp(-(dk * dk + dl * dl) / 8.0);
                sum += raw[size_t(k)][size_t(l)];
            }
        std::array<std::array<float, 12>, 12> t {};
        for (int k = 0; k < WindowSize; ++k)
            for (int l = 0; l < WindowSize; ++l)
                t[size_t(k)][size_t(l)] = float(std::round(raw[size_t(k)][size_t(l)] / sum * 10000.0) / 10000.0);
        return t;
    }();
    return table;
}

void ImageVectorizer::DetectCorners(const TVectorizerImage& image)
{
    const int w = image.Width, h = image.Height;
    if (w <= 0 || h <= 0)
        return;
    TVectorizerImage grey(w, h, 8);
    MakeGrey(image, grey);
    const auto& window = CornerWindow();

    // Ring of product rows: row r lives in slot r mod 12.
    std::vector<ProductRow> ring(WindowSize);
    for (ProductRow& r : ring)
        r.xx.assign(size_t(w), 0), r.yy.assign(size_t(w), 0), r.xy.assign(size_t(w), 0);
    int computed = -1;  // the last product row in the ring
    std::vector<float> response(size_t(w) * size_t(h), 0.0f);
    float maximum = 0;
    for (int y = 0; y < h; ++y) {
        progress(0.2);
        while (computed < std::min(h - 1, y + 5)) {
            ++computed;
            gradientRow(grey, computed, ring[size_t(computed % WindowSize)]);
        }
        const ProductRow& own = ring[size_t(y % WindowSize)];
        float* out = response.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            if (own.xx[size_t(x)] == 0 && own.yy[size_t(x)] == 0 && own.xy[size_t(x)] == 0)
                continue;
            float a = 0, b = 0, c = 0;
            for (int k = 0; k < WindowSize; ++k) {
                const int yy = y + k - 6;
                if (yy < 0 || yy >= h)
                    continue;
                const ProductRow& row = ring[size_t(yy % WindowSize)];
                for (int l = 0; l < WindowSize; ++l) {
                    const int xx = x + l - 6;
                    if (xx < 0 || xx >= w)
                        continue;
                    const float weight = window[size_t(k)][size_t(l)];
                    a = a + float(row.xx[size_t(xx)]) * weight;
                    b = b + float(row.yy[size_t(xx)]) * weight;
                    c = c + float(row.xy[size_t(xx)]) * weight;
                }
            }
            const double da = a, db = b, dc = c;
            const float r = float(da * db - dc * dc - double(ResponseK) * (da + db) * (da + db));
            out[x] = r;
            if (r > maximum)
                maximum = r;
        }
    }
    if (maximum != 0) {
        const float scale = 1000.0f / maximum;
        for (float& r : response)
            r *= scale;
    }
    SuppressNonMaxima(response, w, h, JunctionList);
}

void ImageVectorizer::SuppressNonMaxima(const std::vector<float>& response, int w, int h, std::vector<tagDPOINT>& out)
{
    for (int y = 2; y <= h - 3; ++y) {
        const float* row = response.data() + size_t(y) * size_t(w);
        for (int x = 2; x <= w - 3; ++x) {
            const float r = row[x];
            if (r == 0 || r < Threshold)
                continue;
            bool peak = true;
            for (int dy = -1; dy <= 1 && peak; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (row[x + dx + dy * w] > r) {
                        peak = false;
                        break;
                    }
            if (peak)
                out.push_back({ double(x), double(y) });
        }
    }
}
