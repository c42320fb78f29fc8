#pragma once
// What a picture test asserts about the window it saved, besides saving it. The three main
// checks: that no part of the host window's own page colour shows through the view, that
// every visible widget lies inside the window (a widget inside a scroll area's viewport may
// lie beyond it: it scrolls there), and that no text the program lets elide or wrap is cut.
// The others look at one view: its parts drawn, its texts shown, its colours. Each check
// returns a list of the problems it found, one line each, naming the widget; an empty list
// passes.
//
//   widgets_test::HostWindow window(size);
//   ... build the view ...
//   const QString failed = picture_checks::failures(name, picture_checks::all(&window));
//   QVERIFY2(failed.isEmpty(), qPrintable(failed));

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace picture_checks {

// A widget a check leaves alone (a name made long on purpose to be cut, say).
using Exemption = std::function<bool(const QWidget*)>;

// The colour widgets_test::HostWindow fills itself with: a view that should cover its window
// never lets it show.
QColor pageColour();

// The share (0 to 1) of the pixels of `region` of `picture` (the whole picture when empty)
// that are exactly the page colour.
double pageShare(const QImage& picture, QRect region = {});

// The page colour where `window`'s picture should show none: a line naming the share and the
// first such pixel when more than `tolerance` of `region` shows it.
QStringList pageShowsThrough(QWidget* window, QRect region = {}, double tolerance = 0);

// The page colour in the middle of any of `widgets` (the middle half of each, both ways): a
// tile that paints nothing there lets the page show.
QStringList hollowWidgets(QWidget* window, const QList<QWidget*>& widgets);

// Visible widgets under `window` whose rectangle reaches outside the window's, except those
// inside a scroll area's viewport.
QStringList outsideTheWindow(QWidget* window, const Exemption& exempt = {});

// Visible texts under `root` that are cut: an ElidedLabel that elided its text, a QLabel or a
// button whose text needs more room than it has.
QStringList cutTexts(QWidget* root, const Exemption& exempt = {});

// Widgets of `window` whose picture is blank: fewer than `leastInk` (a share, 0 to 1) of the
// pixels of their rectangle, a few pixels inside its edge, differ from its most common
// colour. A view that lost its texts, its rows or its picture paints one flat colour there.
QStringList blankWidgets(QWidget* window, const QList<QWidget*>& widgets, double leastInk = 0.01);

// The same for one rectangle of `window` (in its own coordinates), named `name`: a row a
// list paints itself, say.
QStringList blankArea(QWidget* window, const QString& name, const QRect& area, double leastInk = 0.01);

// Visible widgets under `panel` whose rectangle reaches outside the panel's own (a row cut at
// its right edge), except those inside a scroll area's viewport.
QStringList outsideThePanel(QWidget* panel, const Exemption& exempt = {});

// Each of `texts` that no visible widget under `root` shows whole (its text equal to it and
// not cut): a missing or a cut element.
QStringList missingTexts(QWidget* root, const QStringList& texts);

// The most common colour of the pixels of `widget` in `window`'s picture.
QColor mainColour(QWidget* window, QWidget* widget);

// A line when the most common colour of `widget` in `window`'s picture is not `expected`
// (a chip painted as unselected, a red button painted in another colour).
QStringList mainColourIsNot(QWidget* window, QWidget* widget, const QColor& expected);

// What the picture of the notice shown on `window` must show: its card inside the window with
// everything in it, its title, its message, its buttons' texts and each of `texts` whole,
// `buttons` buttons (any number when negative), and the card and its leading view drawn; a
// line when no notice shows.
QStringList noticeProblems(QWidget* window, const QStringList& texts, int buttons = -1);

// `view` drawn with its children into a picture of `ratio` device pixels per pixel, as a
// screen of that pixel ratio shows it.
QImage pictureAt(QWidget* view, double ratio);

// Where `picture` differs from `reference` (the same view at the same size and ratio, with
// another text in it) outside `box` (in the view's pixels): ink of that text outside its box.
// A line naming `what`, how many pixels and the first of them; empty when there are none.
QStringList inkOutside(const QImage& reference, const QImage& picture, const QRect& box, const QString& what);

// The three checks over a window whose view should cover it all.
QStringList all(QWidget* window, const Exemption& exempt = {});

// The problems of the picture `name` as one failure message; empty when there are none.
QString failures(const QString& name, const QStringList& problems);

// The text of a widget, for exemptions: an ElidedLabel's, a QLabel's or a button's, else empty.
QString textOf(const QWidget* widget);

} // namespace picture_checks
