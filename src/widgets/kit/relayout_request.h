#pragma once
// A delegate whose paint finds a row of another height than the view gave it asks the view,
// once, to place its rows again after this paint: never from inside the paint, and one ask for
// all the rows of one turn of the event loop.
//
//   mutable RelayoutRequest m_relayout;
//   ...in paint(): if (height != option.rect.height()) m_relayout.ask(this);

class QAbstractItemDelegate;
class QAbstractItemView;

// A change of a list's model leaves the view with no rows placed until the event loop turns
// again, and the window's repaint after a room state comes before that turn: the list would
// show blank for a frame at every state. This places the rows at once; a hidden view places
// them as it shows.
void placeRowsNow(QAbstractItemView* view);

class RelayoutRequest {
public:
    RelayoutRequest() = default;
    // The ask in flight refers to this very object.
    RelayoutRequest(const RelayoutRequest&) = delete;
    RelayoutRequest& operator=(const RelayoutRequest&) = delete;

    // Has `delegate` tell its views that every row's size may have changed
    // (sizeHintChanged(QModelIndex())) on the event loop's next turn, unless that is asked
    // already. `delegate` holds this request: the ask goes with it.
    void ask(const QAbstractItemDelegate* delegate);

private:
    bool m_asked = false;
};
