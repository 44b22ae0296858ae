// The pictures beside the Fill window's airbrush box and repeat type.
#pragma once

#include <QPixmap>

QPixmap AirbrushGlyph();
QPixmap RepeatGlyph();
