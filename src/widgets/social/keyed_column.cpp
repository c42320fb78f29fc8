#include "widgets/social/keyed_column.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

// Out of the tree at once, deleted later: the press that led here may still be running
// inside it.
void retire(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

bool holdsFocus(QWidget* widget, QWidget* focused)
{
    return widget && focused && (widget == focused || widget->isAncestorOf(focused));
}

// The part of a made-again widget that stands where the focused part of the old one stood.
QWidget* counterpart(QWidget* made, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    if (made->objectName() == name)
        return made;
    return made->findChild<QWidget*>(name);
}

} // namespace

KeyedColumn::Entry KeyedColumn::widget(QString key, QVariantList content, std::function<QWidget*()> make)
{
    return Entry{std::move(key), std::move(content), std::move(make), 0};
}

KeyedColumn::Entry KeyedColumn::space(int pixels)
{
    return Entry{QString(), {}, {}, pixels};
}

KeyedColumn::KeyedColumn(QVBoxLayout* layout) : m_layout(layout) {}

bool KeyedColumn::apply(const QList<Entry>& entries)
{
    QStringList order;
    QList<int> spacings;
    QHash<QString, Kept> next;
    QHash<QString, int> seen;
    QList<QPointer<QWidget>> made;
    QList<QPointer<QWidget>> gone;
    QWidget* focused = QApplication::focusWidget();
    QPointer<QWidget> focusTarget;
    QString focusName;
    for (const Entry& entry : entries) {
        if (entry.key.isEmpty()) {
            order << QString();
            spacings << entry.spacing;
            continue;
        }
        const int repeat = seen[entry.key]++;
        const QString key = repeat == 0 ? entry.key : entry.key + u'#' + QString::number(repeat);
        if (next.contains(key))
            continue;
        auto old = m_widgets.find(key);
        if (old != m_widgets.end() && old->widget && old->content == entry.content) {
            next.insert(key, *old);
            m_widgets.erase(old);
            order << key;
            continue;
        }
        QWidget* widget = entry.make ? entry.make() : nullptr;
        if (!widget)
            continue;
        made << widget;
        if (old != m_widgets.end()) {
            if (holdsFocus(old->widget, focused)) {
                focusTarget = widget;
                focusName = focused->objectName();
            }
            gone << old->widget;
            m_widgets.erase(old);
        }
        next.insert(key, Kept{entry.content, widget});
        order << key;
    }
    for (const Kept& left : std::as_const(m_widgets))
        gone << left.widget;
    const bool changed = !made.isEmpty() || !gone.isEmpty() || order != m_order || spacings != m_spacings;
    m_widgets = std::move(next);
    if (!changed)
        return false;
    m_order = order;
    m_spacings = spacings;

    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    int spacing = 0;
    for (const QString& key : std::as_const(m_order)) {
        if (key.isEmpty())
            m_layout->addSpacing(m_spacings.value(spacing++));
        else
            m_layout->addWidget(m_widgets.value(key).widget);
    }
    m_layout->addStretch(1);
    // A new child would be shown only at the next turn of the event loop: laid out before
    // that, the column would be short of it, and a scrolled list around it would jump back.
    QWidget* owner = m_layout->parentWidget();
    if (owner && owner->isVisible()) {
        for (const QPointer<QWidget>& widget : std::as_const(made))
            if (widget)
                widget->show();
    }
    // The focus moves before the widget holding it goes: hiding a focused widget hands the
    // focus on down the chain, and a scroll area around it would scroll to wherever it lands.
    QWidget* part = focusTarget ? counterpart(focusTarget, focusName) : nullptr;
    if (part) {
        part->setFocus();
    } else if (owner) {
        for (const QPointer<QWidget>& widget : std::as_const(gone))
            if (holdsFocus(widget, QApplication::focusWidget()))
                owner->setFocus();
    }
    for (const QPointer<QWidget>& widget : std::as_const(gone))
        retire(widget);
    return true;
}

QWidget* KeyedColumn::find(const QString& key) const
{
    return m_widgets.value(key).widget;
}
