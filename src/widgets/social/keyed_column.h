#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// The widgets of a sheet's column, each under a key, brought to a new description of the
// column without building it again: a widget whose key and content stay is kept as it is
// (with its focus, and the scroll position around it), one whose content changed is made
// again in its place, new keys get new widgets and keys that went take theirs away. The
// layout is only touched when something changed.
class KeyedColumn {
public:
    struct Entry {
        // A spacing of `spacing` pixels when empty.
        QString key;
        // What the widget shows; a different content makes the widget again.
        QVariantList content;
        std::function<QWidget*()> make;
        int spacing = 0;
    };

    static Entry widget(QString key, QVariantList content, std::function<QWidget*()> make);
    static Entry space(int pixels);

    // The column lays its widgets into `layout` (owned by the caller's widget), with a
    // stretch at the end.
    explicit KeyedColumn(QVBoxLayout* layout);

    // Brings the column to `entries`; true when anything changed. A key given twice names
    // two widgets.
    bool apply(const QList<Entry>& entries);

    // The widget under `key`, or null.
    QWidget* find(const QString& key) const;

private:
    struct Kept {
        QVariantList content;
        QPointer<QWidget> widget;
    };

    QVBoxLayout* m_layout;
    QHash<QString, Kept> m_widgets;
    // Keys in layout order, an empty key for a spacing.
    QStringList m_order;
    QList<int> m_spacings;
};
