/*
 * Widens an ANSI font record to its UTF-16 form: the figures are copied field by field, and only
 * the face name needs converting.
 */
#include "foundation/LogFont.h"

#include "platform/AnsiCodec.h"

#include <QByteArray>
#include <QString>
#include <cstring>

void LogFontAToW(LOGFONTW& out, const LOGFONTA& in)
{
    out.lfHeight = in.lfHeight;
    out.lfWidth = in.lfWidth;
    out.lfEscapement = in.lfEscapement;
    out.lfOrientation = in.lfOrientation;
    out.lfWeight = in.lfWeight;
    out.lfItalic = in.lfItalic;
    out.lfUnderline = in.lfUnderline;
    out.lfStrikeOut = in.lfStrikeOut;
    out.lfCharSet = in.lfCharSet;
    out.lfOutPrecision = in.lfOutPrecision;
    out.lfClipPrecision = in.lfClipPrecision;
    out.lfQuality = in.lfQuality;
    out.lfPitchAndFamily = in.lfPitchAndFamily;
    // A name that fills all 32 bytes has no terminator, so the search is bounded by the field.
    const size_t length = strnlen(in.lfFaceName, LF_FACESIZE);
    const QString face = platform::decodeAnsi(QByteArray(in.lfFaceName, qsizetype(length)));
    const qsizetype units = std::min<qsizetype>(face.size(), LF_FACESIZE - 1);
    // Clearing the whole field removes the tail of an older name and, with at most 31 units
    // copied, leaves the terminating zero.
    std::memset(out.lfFaceName, 0, sizeof out.lfFaceName);
    for (qsizetype i = 0; i < units; ++i)
        out.lfFaceName[i] = face.at(i).unicode();
}
