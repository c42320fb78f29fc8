#include "widgets/dialogs/fitted_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

FittedScrollArea::FittedScrollArea(QWidget* body, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(body);
    // setWidget turns the body's background on; the panel shows through it.
    body->setAutoFillBackground(false);
    body->installEventFilter(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FittedScrollArea::heightForWidth(int width) const
{
    const QWidget* body = widget();
    if (body == nullptr) {
        return 0;
    }
    return body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
}

QSize FittedScrollArea::sizeHint() const
{
    const QWidget* body = widget();
    if (body == nullptr) {
        return QSize(0, 0);
    }
    const QSize hint = body->sizeHint();
    return QSize(hint.width(), heightForWidth(hint.width()));
}

QSize FittedScrollArea::minimumSizeHint() const
{
    return QSize(0, 40);
}

bool FittedScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The body's own layout changes stop at a scroll area; pass them on so the dialog
    // takes the body's new height.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}
