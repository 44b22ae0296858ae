// The five texts of the multilingual kinds (Edit, Arrow, SheafLabel), one
// per language 0 to 4.
#pragma once

#include <QByteArray>
#include <array>

class TFstReader;
class TFstWriter;

struct TDocTexts {
    std::array<QByteArray, 5> Texts;

    void SetTexts(const std::array<QByteArray, 5>& texts) { Texts = texts; }
    const std::array<QByteArray, 5>& GetTexts() const { return Texts; }
    // Text 0; an empty text empties the other four too.
    void SetText(const QByteArray& text)
    {
        Texts[0] = text;
        if (text.isEmpty())
            for (QByteArray& t : Texts)
                t.clear();
    }
    const QByteArray& GetText() const { return Texts[0]; }
    // The text of a language, else the typed text: typing fills text 0
    // only, and a sheet printed in another language still shows it. Empty
    // outside 0 to 4.
    QByteArray TextOf(int language) const
    {
        if (language < 0 || language >= 5)
            return QByteArray();
        const QByteArray& own = Texts[size_t(language)];
        return own.isEmpty() ? Texts[0] : own;
    }
};
