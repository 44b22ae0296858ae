/*
 * Converts between QString and CP949 bytes through iconv, with UTF-16LE bytes as the form in
 * between. Both directions share one loop: Converter::run works until the input is used up or a
 * sequence fails, then the caller appends a replacement, steps over the bad input and runs again
 * from there. If iconv cannot open the conversion, both fall back to Latin-1.
 */
#include "platform/AnsiCodec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

constexpr const char* AnsiCodePage = "CP949";

// One iconv descriptor per conversion, closed on every path.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns false on an invalid or
    // incomplete sequence, leaving in/inLeft at it.
    bool run(char*& in, size_t& inLeft, QByteArray& out)
    {
        char buffer[1024];
        while (inLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t r = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
            // Appended before the error test, because the buffer may already hold good output from
            // ahead of a bad sequence. E2BIG only means the buffer is full, so the loop goes on
            // with an empty one.
            out.append(buffer, qsizetype(sizeof buffer - dstLeft));
            if (r == size_t(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

QString fromUtf16le(const QByteArray& bytes)
{
    QString s(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
    return s;
}

QByteArray toUtf16le(const QString& text)
{
    QByteArray b;
    b.reserve(text.size() * 2);
    for (QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

} // namespace

QString decodeAnsi(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    Converter conv("UTF-16LE", AnsiCodePage);
    if (!conv.valid())
        return QString::fromLatin1(bytes);
    QByteArray input = bytes;
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    QByteArray out;
    while (!conv.run(in, inLeft, out)) {
        // Only one byte is given up, so decoding resumes at the very next one. The bytes are
        // U+FFFD in little-endian order, as fromUtf16le expects.
        out.append("\xFD\xFF", 2);  // U+FFFD for the bad byte
        ++in;
        --inLeft;
    }
    return fromUtf16le(out);
}

QByteArray encodeAnsi(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    Converter conv(AnsiCodePage, "UTF-16LE");
    if (!conv.valid())
        return text.toLatin1();
    QByteArray input = toUtf16le(text);
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    QByteArray out;
    while (!conv.run(in, inLeft, out)) {
        out.append('?');
        const auto unitAt = [&](size_t i) { return char16_t(uint8_t(in[i]) | uint8_t(in[i + 1]) << 8); };
        // A surrogate pair is one character, so it is skipped whole and yields one '?': U+1F600 is
        // D83D DE00, 4 bytes.
        const bool pair = inLeft >= 4 && QChar::isHighSurrogate(unitAt(0)) && QChar::isLowSurrogate(unitAt(2));
        const size_t skip = pair ? 4 : 2;
        in += std::min(skip, inLeft);
        inLeft -= std::min(skip, inLeft);
    }
    return out;
}

} // namespace platform
