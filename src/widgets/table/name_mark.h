#pragma once
// The microphone mark on a player's name, in my area and on an opponent's panel alike: at the
// name's end as a mark on it, its right edge 12 beyond the end of the shown name and its top 4
// above the name's top, but never above `minTop` nor past `maxRight`.

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <limits>

class ElidedLabel;
class QWidget;
class VoiceController;
class VoiceMicIndicator;

// `nameTopLeft`: the name's top-left corner; `shownNameWidth`: the width of the name as
// drawn (elided when it is); `mark`: the mark's size; `minTop`, `maxRight`: the top and the
// right edge of the view the mark is drawn in. A name that stands at that top (an opponent's
// at the window's top edge) has no room for the mark 4 above it, and a name that fills its
// column none for it beyond its end; the mark then keeps to the view instead of being cut off.
QRectF nameMarkRect(QPointF nameTopLeft, double shownNameWidth, QSizeF mark, double minTop = 0,
                    double maxRight = std::numeric_limits<double>::infinity());

// The mark on my own name, on either board: shown once the voice chat has started, in the
// active colour while my microphone is live (no request pending), never blinking. It follows
// the controller itself, not the table's inputs: a press of the microphone button changes no
// room state, so no new inputs would come to redraw it.
class MyVoiceMark : public QObject {
    Q_OBJECT
public:
    // The mark is drawn in `host`, over my name, which lies in `host` or deeper.
    explicit MyVoiceMark(QWidget* host);

    // Follows `voice` (none: no mark) and sits on `name` as it is placed now; called again
    // whenever the name moves.
    void show(VoiceController* voice, const ElidedLabel* name);

    VoiceMicIndicator* indicator() const { return m_mic; }

    // The object name of the mark's view, for whoever looks for it on screen.
    static constexpr const char* kObjectName = "myVoiceMark";

private:
    void follow(VoiceController* voice);
    void refresh();

    QWidget* m_host;
    VoiceMicIndicator* m_mic;
    QPointer<VoiceController> m_voice;
    QPointer<const ElidedLabel> m_name;
};
