#pragma once

#include <QString>
#include <QWidget>

class EntryAnimation;

// "<name> is watching": a small toast for a new spectator; for several who joined one
// after another too fast to be read one by one, the newest name and how many others. It ignores the pointer,
// so taps reach what lies under it; it fades in while sliding down into place.
class SpectatorJoinedToast : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShadowMargin = 6;

    explicit SpectatorJoinedToast(const QString& name = {}, QWidget* parent = nullptr);
    // The name is kept as a person's name is shown (personName).
    void setName(const QString& name);
    // The newest of `count` spectators who joined in one run (1: that one alone).
    void setNotice(const QString& name, int count);
    const QString& name() const { return m_name; }
    int count() const { return m_count; }
    QString lineText() const;
    EntryAnimation* entry() const { return m_entry; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    int m_count = 1;
    EntryAnimation* m_entry;
    // The line last measured and its advance: the page asks on every refresh, and a name of
    // emoji costs a shaping each time.
    mutable QString m_measuredLine;
    mutable double m_measuredAdvance = 0;
};
