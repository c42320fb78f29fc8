#pragma once

#include "models/card_models.h"

#include <QColor>
#include <QCoroTask>
#include <QPixmap>
#include <QWidget>

// The header and the effect line of the popup that announces a lasting effect: Korean in
// Korean, English in every other language (the effect is the card's ability text in the
// active language without its "Blue: "/"Red: " style prefixes).
QString activationEffectHeader();
QString activationEffectText(const CharacterCard& card);

// The icon over the header: a sparkle for a blue ability, a lightning flash for a wild
// pearl alone, both in the amber accent.
struct ActivationEffectIcon {
    char16_t glyph = 0;
    QColor color;
};
ActivationEffectIcon activationEffectIcon(const CharacterCard& card);

// The popup's entry at `progress` of its run (0 to 1): its scale bounces in through the
// elastic-out curve, and it fades in through the ease-in curve over the first 40 % of the
// run, fully opaque after.
double activationPopupScaleAt(double progress);
double activationPopupOpacityAt(double progress);

// The popup over the table after the local player activated a character with a lasting
// effect: it bounces in and closes itself after 3.5 s (scaled by the game speed), or at
// the first tap anywhere. It closes its own route only, whatever opened above it.
class ActivationSuccessDialog : public QWidget {
    Q_OBJECT
public:
    // `scale` follows the window the popup opens over.
    ActivationSuccessDialog(CharacterPtr card, double scale, QWidget* parent = nullptr);
    ~ActivationSuccessDialog() override;

    bool isDismissed() const { return m_dismissed; }
    QWidget* panel() const { return m_panel; }
    int entryDurationMs() const { return m_entryMs; }
    int closeDelayMs() const { return m_closeMs; }
    void dismiss();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    CharacterPtr m_card;
    QWidget* m_panel = nullptr;
    double m_progress = 0;
    bool m_dismissed = false;
    quint64 m_closeTimer = 0;
    int m_entryMs = 0;
    int m_closeMs = 0;
    double m_s = 1.0;
    QPixmap m_snapshot;
};

// Opens the popup over the window of `context` and resumes when it has closed.
QCoro::Task<> showActivationSuccessDialog(QWidget* context, CharacterPtr card);
