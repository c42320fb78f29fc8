#include "widgets/dialogs/fitted_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

FittedScrollArea::FittedScrollArea(QWidget* body, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
        updateBarPolicy();
    }
    return QScrollArea::eventFilter(watched, event);
}

void FittedScrollArea::resizeEvent(QResizeEvent* event)
{
    updateBarPolicy();
    QScrollArea::resizeEvent(event);
}

void FittedScrollArea::updateBarPolicy()
{
    // The bar shows only while the body is taller than the area at its full width. Left
    // to itself, the area could keep a bar it showed while the body and the panel grew
    // one after the other (a rebuild at another scale), over a range of zero.
    const bool needed = heightForWidth(width()) > height();
    const Qt::ScrollBarPolicy policy = needed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy || verticalScrollBar()->isVisibleTo(this) != needed) {
        // Setting the policy lays the bar and the viewport out again, even when it is the
        // same policy as before.
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(policy);
    }
}
