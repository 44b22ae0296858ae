// Texts that the Windows program stored in its ANSI code page (legacy colour
// records, old libraries) are CP949. Bytes that are not valid CP949 decode to
// U+FFFD; characters CP949 cannot hold encode as '?'.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

QString decodeAnsi(const QByteArray& bytes);
QByteArray encodeAnsi(const QString& text);

} // namespace platform
