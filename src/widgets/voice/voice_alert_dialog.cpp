/*
 * Shows a rounded cream panel with a title, a body and a right-aligned row of buttons, all sized
 * from the window it sits in. setTexts fills the labels and escapes the body. addButton appends a
 * button and records its kind in a list kept parallel to the buttons. applyScale turns the
 * window's size into text sizes and a scale, then restyles the fonts, colours, padding, margins,
 * spacing and fixed width. applyScale runs again on a language change, a parent change, a show,
 * and each added button, so the sizes keep following the current window.
 */
#include "widgets/voice/voice_alert_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/scale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

VoiceAlertDialog::VoiceAlertDialog(QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)), m_body(new QLabel(this)), m_actions(new QWidget(this))
{
    // paintEvent draws the rounded panel itself, so the area outside its corners stays
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_body->setWordWrap(true);
    // Rich text lets the body carry a line-height style; setTexts escapes the body text before it
    // is inserted.
    m_body->setTextFormat(Qt::RichText);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first, so buttons added later are pushed to the right.
    row->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_title);
    column->addWidget(m_body);
    column->addWidget(m_actions);
    // New texts may change the sizes, so the dialog retranslates first and then rescales.
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] {
        retranslate();
        applyScale();
    });
}

void VoiceAlertDialog::setTexts(const QString& title, const QString& body)
{
    m_title->setText(title);
    m_bodyText = body;
    // Names come from other players: shown as text, never as markup.
    m_body->setText(QStringLiteral("<p style=\"line-height:140%\">") + body.toHtmlEscaped() +
                    QStringLiteral("</p>"));
}

QPushButton* VoiceAlertDialog::addButton(ButtonKind kind)
{
    auto* button = new QPushButton(m_actions);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(kind == ButtonKind::Text);
    // This cast relies on the actions row keeping the QHBoxLayout created in the constructor.
    static_cast<QHBoxLayout*>(m_actions->layout())->addWidget(button);
    m_buttons.append(button);
    // m_kinds must stay index-aligned with m_buttons, because applyScale reads both lists at the
    // same index.
    m_kinds.append(kind);
    // A new button is styled straight away instead of waiting for the next rescale.
    applyScale();
    return button;
}

void VoiceAlertDialog::applyScale()
{
    const QWidget* win = window();
    // Sizes follow the top-level window; the dialog's own size is used only when it has no other
    // window or is the window itself.
    const QSizeF area = win && win != this ? QSizeF(win->size()) : QSizeF(size());
    const voice_views::DialogTextSizes sizes = voice_views::dialogTextSizes(area);
    // The scale is relative to an 18 px title: a 21 px title gives about 1.167, turning the 12 px
    // radius into 14 and the 9×18 padding into 11×21.
    m_scale = sizes.title / 18.0;
    m_title->setFont(appFont(sizes.title, 700));
    m_body->setFont(appFont(sizes.body, 400));
    const QString ink = QColor::fromRgba(Palette::ink).name();
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink));
    m_body->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink));
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPushButton* button = m_buttons.at(i);
        button->setFont(appFont(sizes.button, 700));
        // Filled buttons show white text on green; the other kinds show brown text on a
        // transparent background.
        const bool filled = m_kinds.at(i) == ButtonKind::Filled;
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %3px;"
                           " padding: %4px %5px; }")
                .arg(filled ? QStringLiteral("white") : QColor::fromRgba(Palette::brown).name())
                .arg(filled ? QColor::fromRgba(Palette::green).name() : QStringLiteral("transparent"))
                .arg(qRound(12 * m_scale))
                .arg(qRound(9 * m_scale))
                .arg(qRound(18 * m_scale)));
    }
    const int pad = qRound(kPadding * m_scale);
    // The bottom margin is 0.8 of the others, leaving slightly less space under the button row.
    layout()->setContentsMargins(pad, pad, pad, qRound(pad * 0.8));
    static_cast<QVBoxLayout*>(layout())->setSpacing(qRound(14 * m_scale));
    static_cast<QHBoxLayout*>(m_actions->layout())->setSpacing(qRound(8 * m_scale));
    // Only the width is fixed; the height comes from the layout, which depends on how the text
    // wraps at this width.
    setFixedWidth(qRound(kWidth * m_scale));
    updateGeometry();
}

void VoiceAlertDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCreamPanel(painter, QRectF(rect()), kRadius * m_scale);
}

void VoiceAlertDialog::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // After a move into another window, the sizes are recomputed from that window.
    if (event->type() == QEvent::ParentChange)
        applyScale();
}

void VoiceAlertDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rescaling on each show picks up any change in the window's size since the last time.
    applyScale();
}
