#pragma once

// How the splash moves over its run; `t` is the elapsed fraction, 0 to 1 (held there).
//
// Opacity: three stretches weighted 20, 60 and 20: 0 to 1 linearly over the first fifth,
// held at 1, then 1 to 0 linearly over the last fifth.
double splashOpacity(double t);
// Scale: 0.9 to 1.1 over the whole run along the ease-out cubic (0, 0, 0.58, 1).
double splashScale(double t);
// The ease-out cubic itself (0 -> 0, 1 -> 1).
double easeOutCurve(double t);
