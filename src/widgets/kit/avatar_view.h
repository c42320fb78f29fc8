#pragma once

#include "widgets/kit/palette.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// A person's round avatar: the picture at `photoUrl` when there is one, else the
// initial of the name on a tan disc, with an optional online dot at the lower right.
class AvatarView : public QWidget {
    Q_OBJECT
public:
    // Which initial is shown without a picture.
    enum class InitialRule {
        FirstCodeUnitUpper, // notes, friends and notices
        FirstCharacter,     // chat participant chips: unchanged
    };

    struct Props {
        QString name;
        QString photoUrl; // empty: none
        bool online = false;
        double radius = 22;
        InitialRule initialRule = InitialRule::FirstCodeUnitUpper;
        QColor discColor = QColor::fromRgba(Palette::tan);
        QColor textColor = QColor::fromRgba(Palette::ink);
        QColor dotColor = QColor::fromRgba(Palette::green);
        QColor dotRingColor = QColor::fromRgba(Palette::cream);
    };

    explicit AvatarView(Props props, QWidget* parent = nullptr);

    void setProps(Props props);
    const Props& props() const { return m_props; }

    // The initial drawn when there is no picture ("" while a picture is set).
    QString shownInitial() const;
    bool hasPhoto() const { return !m_props.photoUrl.isEmpty(); }

    // The picture of an address: tests and hosts without network can install their
    // own; the default reads it from the network once per run.
    using PhotoProvider =
        std::function<QImage(const QString& url, QObject* requester, std::function<void()> ready)>;
    static void setPhotoProvider(PhotoProvider provider);
    // The picture of an address through that provider, for views that paint an avatar of
    // their own (null until it has come; `ready` is called on `requester` when it does).
    static QImage photo(const QString& url, QObject* requester, std::function<void()> ready);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage currentPhoto();

    Props m_props;
};
