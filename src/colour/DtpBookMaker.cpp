/*
 * Turns a tab-separated text into a colour book by parsing each line into a row, the row into a
 * colour with additional data, and the colour into a mode-2 record. The records collect in memory,
 * because the head written before them holds their count. The output is opened only after all
 * input has been accepted, so a refused line leaves an existing book untouched.
 */
#include "colour/DtpBookMaker.h"

#include "colour/ColorData.h"
#include "colour/DtpColorBook.h"
#include "platform/AnsiCodec.h"
#include "platform/BinaryStream.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <optional>

namespace DtpBookMaker {

namespace {

constexpr qint64 MaxInputBytes = qint64(64) * 1024 * 1024;
constexpr int LastColumnUsed = 20;
// Records 379 to 385, counted from 1 without blank lines and with both ends included, get the
// MakerMark item.
constexpr int FirstMarkedRecord = 379;
constexpr int LastMarkedRecord = 385;

struct TRow {
    uint16_t Page = 0;
    uint8_t Number = 0;
    int32_t Order = 0;
    QString Code;
    QString Name;
    uint8_t Red = 0, Green = 0, Blue = 0;
};

std::optional<int> integer(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// The fraction is cut before the range check, so 255.9 gives 255 and -0.5 gives 0, while 256 is
// refused. NaN must be caught earlier, since it would pass both comparisons.
std::optional<uint8_t> channel(const QString& text)
{
    bool ok = false;
    const float value = text.trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const float whole = std::trunc(value);
    if (whole < 0.0f || whole > 255.0f)
        return std::nullopt;
    return uint8_t(whole);
}

std::optional<TRow> parseRow(const QString& line)
{
    const QStringList columns = line.split(QLatin1Char('\t'));
    // Column 20 is the last one read, so a line needs at least 21 columns; without this check the
    // indexing below would run past the list.
    if (columns.size() <= LastColumnUsed)
        return std::nullopt;
    const auto page = integer(columns[0], 0, 32767);
    const auto number = integer(columns[1], 0, 255);
    const auto order = integer(columns[3], INT32_MIN, INT32_MAX);
    const auto red = channel(columns[18]);
    const auto green = channel(columns[19]);
    const auto blue = channel(columns[20]);
    if (!page || !number || !order || !red || !green || !blue)
        return std::nullopt;
    return TRow { uint16_t(*page), uint8_t(*number), int32_t(*order), columns[4], columns[5], *red, *green, *blue };
}

// Stores UTF-16 units low byte first with a closing zero, the form itemText reads for type 6. "AB"
// becomes 6 bytes with a count of 3, as the count is in units.
void addText(TColorData& entry, uint16_t key, const QString& text)
{
    QByteArray units;
    for (QChar c : text + QChar(0)) {
        units.append(char(c.unicode() & 0xFF));
        units.append(char(c.unicode() >> 8));
    }
    entry.AdditionalData.Add(key, 6, uint32_t(text.size() + 1), units.constData());
}

TColorData recordOf(const TRow& row, int position, const QString& bookName)
{
    TColorData entry;
    const QString empty;
    entry.SetUserColor(0, row.Page, row.Number, row.Red, row.Green, row.Blue, &empty, &empty);
    entry.SetType(uint16_t(entry.GetType() | ColorKindDtp));
    // The four bytes go low byte first, the order in which itemText puts a type 4 value together
    // again.
    const uint8_t order[4] = { uint8_t(row.Order), uint8_t(row.Order >> 8), uint8_t(row.Order >> 16),
        uint8_t(row.Order >> 24) };
    entry.AdditionalData.Add(DtpTag::BookOrder, 4, 1, order);
    addText(entry, DtpTag::PantoneCode, row.Code);
    addText(entry, DtpTag::PantoneName, row.Name);
    const uint8_t zero = 0, one = 1;
    entry.AdditionalData.Add(DtpTag::EditFlag, 1, 1, &zero);
    // The book name is carried by the first record only, so BookNameLabel needs that entry to find
    // it.
    if (position == 1)
        addText(entry, DtpTag::BookName, bookName);
    if (position >= FirstMarkedRecord && position <= LastMarkedRecord)
        entry.AdditionalData.Add(DtpTag::MakerMark, 1, 1, &one);
    return entry;
}

QString lineText(QByteArray bytes)
{
    // Only line ends are removed. Trailing tabs must stay, because they delimit empty columns that
    // parseRow counts.
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return platform::decodeAnsi(bytes);
}

} // namespace

QString DefaultBookName() { return QStringLiteral("PANTONE\u00AE f + h cotton"); }

TDtpBookMakerResult Make(const QString& input, const QString& output, const QString& bookName)
{
    TDtpBookMakerResult result;
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly)) {
        result.Code = ErrOpenFile;
        return result;
    }
    if (in.size() > MaxInputBytes) {
        result.Code = ErrReadFile;
        return result;
    }
    QByteArray records;
    QBuffer recordBuffer(&records);
    recordBuffer.open(QIODevice::WriteOnly);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = lineText(in.readLine());
        // Blank lines are counted here but not in Count, so BadLine matches the line a text editor
        // shows.
        ++lineNumber;
        if (line.trimmed().isEmpty())
            continue;
        const auto row = parseRow(line);
        if (!row) {
            result.Code = ErrReadFile;
            result.BadLine = lineNumber;
            result.Count = 0;
            return result;
        }
        ++result.Count;
        recordOf(*row, result.Count, bookName).WriteRecord(recordBuffer, ColorRecordMode2);
    }
    // The loop also ends when reading fails, so a cut-off input has to be told apart from a
    // complete one.
    if (in.error() != QFileDevice::NoError) {
        result.Code = ErrReadFile;
        result.Count = 0;
        return result;
    }

    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        result.Code = ErrCreateFile;
        return result;
    }
    platform::BinaryWriter writer(out);
    writer.i32(TDtpBookFile::CurrentVersion);
    writer.i32(result.Count);
    writer.bytes(records);
    // The commit is attempted only when every write succeeded; without it QSaveFile leaves the
    // existing file in place.
    if (!writer.ok() || !out.commit())
        result.Code = ErrWriteFile;
    return result;
}

} // namespace DtpBookMaker
