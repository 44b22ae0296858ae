// Arrow heads drawn at the ends of a stroke: the one shape for every road
// (Qt pens have no custom caps), with the sizes in multiples of the pen
// width times the cap's width scale.
#pragma once

#include "vector/ArrowCap.h"

#include <QPointF>
#include <QPolygonF>

// The head whose tip lies on tip and that points away from toward: tip,
// then the two base corners. Empty when tip and toward coincide.
QPolygonF ArrowHeadPolygon(const QPointF& tip, const QPointF& toward, double penWidth, const TArrowCap& cap);
