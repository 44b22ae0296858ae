// The "d" attribute of an SVG path read by the path grammar: commands with
// their numbers, whitespace and commas anywhere between tokens, a sign or
// a second decimal point starting the next number, implicit repeats of a
// command, relative and absolute commands, and subpaths ended by a moveto
// or a closepath.
//
// Each subpath becomes cubic segments: 3n + 1 points, a straight segment
// from A to B stored as A, A, B, B. A closepath leaves the subpath closed
// and its current point back at the subpath's start; the closing edge is
// the vector model's to add (it is straight).
#pragma once

#include <QPointF>
#include <QStringView>
#include <vector>

struct TSvgSubpath {
    std::vector<QPointF> Points;
    bool Closed = false;
};

// The subpaths of path data; data before the first moveto is passed over.
// Throws TSvgConversionError for a command the reader does not take (arcs
// and quadratic curves), a stray character or a number that does not
// convert. A command short of numbers ends the data there, as SVG viewers
// draw a path up to its first error.
std::vector<TSvgSubpath> ParsePathData(QStringView data);
