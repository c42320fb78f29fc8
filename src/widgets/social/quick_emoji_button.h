#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QString>

// One emoji of the chat's quick strip: a white pill with the emoji in colour. A tap emits
// clicked().
class QuickEmojiButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kGlyphSize = 19;
    static constexpr int kHeight = 34;

    explicit QuickEmojiButton(const QString& emoji, QWidget* parent = nullptr);
    const QString& emoji() const { return m_emoji; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_emoji;
    // Layouts ask the size again and again, and measuring a colour emoji decodes it.
    mutable QSize m_size;
};
