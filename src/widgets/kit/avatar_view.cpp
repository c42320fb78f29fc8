/*
 * Paints a fixed-size round avatar: paintAvatar draws the disc with the photo when an address is
 * set, or with an initial otherwise, and an online dot is laid over its lower right. Photos come
 * through one process-wide provider shared by every view and by other painters through photo().
 * Each paint asks that provider again, and its ready callback repaints the view only while the
 * view still exists.
 */
#include "widgets/kit/avatar_view.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/network_picture.h"
#include "widgets/kit/painters.h"

#include <QPainter>

#include <cmath>

namespace {

// Dot of 13 with a 2-pixel ring, reaching 1 pixel beyond the disc's right and bottom.
constexpr double kDotDiameter = 13;
constexpr double kDotRing = 2;
constexpr double kDotOverhang = 1;

// A function-local static, so replacing it through setPhotoProvider changes it for every view and
// every later photo() call; it starts as networkPicture.
AvatarView::PhotoProvider& provider()
{
    static AvatarView::PhotoProvider current = networkPicture;
    return current;
}

} // namespace

AvatarView::AvatarView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AvatarView::setProps(Props props)
{
    m_props = std::move(props);
    updateGeometry();
    update();
}

void AvatarView::setPhotoProvider(PhotoProvider photoProvider)
{
    // An empty provider brings back the default rather than storing an empty std::function, which
    // would throw std::bad_function_call when called.
    provider() = photoProvider ? std::move(photoProvider) : PhotoProvider(networkPicture);
}

QImage AvatarView::photo(const QString& url, QObject* requester, std::function<void()> ready)
{
    return provider()(url, requester, std::move(ready));
}

QString AvatarView::shownInitial() const
{
    if (hasPhoto()) {
        return {};
    }
    return m_props.initialRule == InitialRule::FirstCodeUnitUpper ? avatarInitial(m_props.name)
                                                                  : firstUserPerceivedCharacter(m_props.name);
}

QSize AvatarView::sizeHint() const
{
    // The widget is square and the online dot adds kDotOverhang: radius 22 with the dot gives
    // ceil(44 + 1) = 45, and 44 without it.
    const int side = int(std::ceil(m_props.radius * 2 + (m_props.online ? kDotOverhang : 0)));
    return QSize(side, side);
}

QImage AvatarView::currentPhoto()
{
    if (!hasPhoto()) {
        return {};
    }
    // The view can be destroyed before the picture arrives; the QPointer turns that late callback
    // into a no-op.
    QPointer<AvatarView> self(this);
    return photo(m_props.photoUrl, this, [self] {
        if (self) {
            self->update();
        }
    });
}

void AvatarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double diameter = m_props.radius * 2;
    const QRectF disc(0, 0, diameter, diameter);
    // A picture that cannot be loaded leaves the plain disc: the initial is only for
    // people without a picture address.
    const QImage photo = currentPhoto();
    paintAvatar(painter, disc, m_props.discColor, photo, shownInitial(), m_props.textColor,
                appFont(m_props.radius * 0.82, 700));
    if (m_props.online) {
        paintStatusDot(painter, QPointF(diameter + kDotOverhang, diameter + kDotOverhang), kDotDiameter,
                       m_props.dotColor, kDotRing, m_props.dotRingColor);
    }
}
