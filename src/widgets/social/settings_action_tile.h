#pragma once

#include <QAbstractButton>
#include <QString>

// One row of the settings menu: an icon, a one-line label cut with an ellipsis, an
// optional red count badge ("99+" above 99) and, unless compact, a trailing chevron.
// A destructive row has a red icon and label. The whole row takes taps.
class SettingsActionTile : public QAbstractButton {
    Q_OBJECT
public:
    struct Props {
        char16_t icon = 0;
        QString label;
        bool destructive = false;
        bool compact = false; // one half of a pair side by side
        int badgeCount = 0;   // no badge at 0 or less
    };

    explicit SettingsActionTile(Props props, QWidget* parent = nullptr);

    const Props& props() const { return m_props; }
    // The badge text shown ("" for none).
    QString badgeText() const;
    bool hasChevron() const { return !m_props.compact; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
};
