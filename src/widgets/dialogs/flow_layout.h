#pragma once

#include <QLayout>
#include <QList>

// A wrapping row: items are placed left to right at their size hints and wrap onto a new
// line when the next one does not fit; each line is aligned to the start or centred. The
// one layout of the dialogs' pearl and card grids.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 4, int lineSpacing = 4,
                        Qt::Alignment lineAlignment = Qt::AlignLeft);
    ~FlowLayout() override;

    void setSpacings(int spacing, int lineSpacing);
    void setLineAlignment(Qt::Alignment alignment);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // The items per line for a width (for tests and hosts).
    QList<int> lineCounts(int width) const;

private:
    int arrange(const QRect& rect, bool apply, QList<int>* lines = nullptr) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
    int m_lineSpacing;
    Qt::Alignment m_alignment;
};
