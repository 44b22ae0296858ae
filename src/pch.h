// Precompiled header of the model libraries: the heavy standard and Qt Core
// and Gui headers most units pull in. Widget libraries use pch_widgets.h.
#pragma once
#ifdef __cplusplus
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#endif
