// The pictures of the Reproportion tool's perspective axis buttons: a plane
// narrowing toward the side its axis recedes to, with an arrow that way.
#pragma once

#include <QIcon>

// `vertical`: the X axis (receding up or down); otherwise the Y axis
// (receding left or right). `towardEnd`: down for X, right for Y.
QIcon ReproAxisGlyph(bool vertical, bool towardEnd);
