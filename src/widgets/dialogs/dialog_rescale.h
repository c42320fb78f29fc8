#pragma once

#include <QSize>

#include <functional>
#include <memory>

class DraggablePeekDialog;

// Keeps an open dialog at the measures of its window. The frame follows the window by
// itself; when the window crosses the scale threshold this redraws the dialog's buttons at
// the new size, and every time the window is shown or changes size it hands the window's
// size to `onWindow`, which derives the dialog's measures again and rebuilds its body where
// they changed, keeping what the user has chosen so far.
void followWindow(DraggablePeekDialog* dialog, std::function<void(const QSize& window)> onWindow);

// An `onWindow` for a body whose measures are `measuresFor(window)`: it calls `rebuild` only
// when they differ from those of the window it was last built for (first `builtFor`), so a
// resize that changes nothing the body shows leaves its tiles, and a press on them, alone.
template <class Measures>
std::function<void(const QSize&)> rebuildWhenMeasuresChange(const QSize& builtFor,
                                                            std::function<Measures(const QSize&)> measuresFor,
                                                            std::function<void(const QSize&)> rebuild)
{
    auto built = std::make_shared<Measures>(measuresFor(builtFor));
    return [built, measuresFor = std::move(measuresFor), rebuild = std::move(rebuild)](const QSize& window) {
        Measures now = measuresFor(window);
        if (now == *built) {
            return;
        }
        *built = std::move(now);
        rebuild(window);
    };
}

// The same for a body whose only measure taken from the window is the dialogs' scale.
std::function<void(const QSize&)> rebuildWhenScaleChanges(const QSize& builtFor,
                                                          std::function<void(const QSize&)> rebuild);
