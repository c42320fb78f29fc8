#pragma once

#include <QAbstractButton>
#include <QComboBox>

// The public-room switch row: the title at the start, the switch at the end; a click
// anywhere on the row toggles it.
class PublicSwitchRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit PublicSwitchRow(QWidget* parent = nullptr);

    void setScale(double scale);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The switch's track in the row.
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_scale = 1.0;
};

// The seats drop-down: the current choice and an arrow, with the list of 2 to 5 seats.
class SeatsDropDown : public QComboBox {
    Q_OBJECT
public:
    explicit SeatsDropDown(QWidget* parent = nullptr);

    void setScale(double scale);
    // Selects the entry of `seats` without telling anyone.
    void selectSeats(int seats);
    // The seat count of the current entry; 0 when none is selected.
    int selectedSeats() const;
    // Rewrites the entries' texts in the language in scope.
    void retranslate();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_scale = 1.0;
};
