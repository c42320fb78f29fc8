#pragma once
// What a view shows and will do once it has settled, as readable lines: the route checks build
// one for a view reached by some route and one for a fresh view given the same state alone,
// and report the lines that differ.
//
// A table's lines: which board it shows, what is still hidden or in flight, the banner, the
// dice, the prompt card, and one line for every visible view under it with its place and what
// it shows (counters, names, cards and their hidden state, stacks, buttons and whether they
// take a tap, microphone marks). Views whose look depends only on time (the countdown's
// number) are left to their own checks.

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

class GamePanel;
class QWidget;

namespace route_check {

// Lines of `root`'s visible views (see above), with the class names in `leaveOut` and their
// views left out.
QStringList describeViews(const QWidget& root, const QSet<QString>& leaveOut = {});

// The table's own state and its views; views of the class or object names in `leaveOut` are
// left out with theirs.
QStringList describeTable(const GamePanel& panel, QSet<QString> leaveOut = {});

// The lines that differ between `expected` and `got`, at most `most` of them, each as
// "- expected" / "+ got"; empty when they are equal.
QString lineDifference(const QStringList& expected, const QStringList& got, int most = 16);

// Waits until the blurred backdrops that the views under `window` make off the UI thread for
// their size have come: until then a first paint stretches a stand-in, which is not what the
// view shows once settled.
void waitForPictures(QWidget& window);

// The picture of `view` with every child, in device pixels.
QImage pictureOf(QWidget& view);
// How many pixels of two pictures differ (every pixel when their sizes differ).
int differingPixels(const QImage& a, const QImage& b);
// The box around every differing pixel of two same-sized pictures (empty when none differ).
QRect differenceBox(const QImage& a, const QImage& b);
// The box of `expected` and of `got` side by side, enlarged, with the differing pixels of the
// second marked in magenta below them: the picture a failure saves for a person to look at.
QImage differencePicture(const QImage& expected, const QImage& got);

} // namespace route_check
