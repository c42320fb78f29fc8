#pragma once
// The frame of the two voice dialogs: a cream card with a title, a body and a row of
// buttons at the end, sized from the window (text 1.5 times larger when the window's
// shorter side is at least 900).

#include "widgets/voice/voice_view_rules.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

class VoiceAlertDialog : public QWidget {
    Q_OBJECT
public:
    enum class ButtonKind { Text, Filled };

    explicit VoiceAlertDialog(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* bodyLabel() const { return m_body; }
    const QList<QPushButton*>& buttons() const { return m_buttons; }
    QString bodyText() const { return m_bodyText; }
    double scale() const { return m_scale; }

    static constexpr double kWidth = 340;
    static constexpr double kRadius = 20;
    static constexpr double kPadding = 22;

protected:
    void setTexts(const QString& title, const QString& body);
    QPushButton* addButton(ButtonKind kind);
    // Redoes the texts in the active language.
    virtual void retranslate() = 0;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyScale();

    QLabel* m_title;
    QLabel* m_body;
    QWidget* m_actions;
    QList<QPushButton*> m_buttons;
    QList<ButtonKind> m_kinds;
    QString m_bodyText;
    double m_scale = 1.0;
};
