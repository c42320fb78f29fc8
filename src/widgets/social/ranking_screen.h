#pragma once

#include "widgets/social/social_formats.h"

#include <QAbstractListModel>
#include <QList>
#include <QSizeF>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class ChoiceChip;
class ElidedLabel;
class QListView;
class QStackedWidget;
class QVBoxLayout;

// The rows of a tab: the played entries (games > 0) sorted by high score, points or
// games, or every win-rate entry sorted by win rate; descending, equal keys kept in the
// server's order.
QList<RankingEntryPtr> rankingRows(RankingCriterion criterion, const QList<RankingEntryPtr>& rankings,
                                   const QList<RankingEntryPtr>& winRateRankings);

// The photo address a row's avatar shows; empty for the person glyph (no address, or an
// address of blanks only).
QString rankingAvatarPhoto(const RankingEntry& entry);

// The screen's scale for a window of this size: 1.35 when its shorter side is at least
// 900, else 1.
double rankingScale(QSizeF window);

// The colours of a place badge: gold, silver and bronze for the first three.
QColor rankingBadgeColor(int place);

// The ranking rows of one tab: only the rows in view are painted.
class RankingListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RankingListModel(RankingCriterion criterion, QObject* parent = nullptr);
    void setEntries(QList<RankingEntryPtr> entries);
    RankingCriterion criterion() const { return m_criterion; }
    RankingEntryPtr entryAt(int row) const { return m_entries.value(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    RankingCriterion m_criterion;
    QList<RankingEntryPtr> m_entries;
};

// The rankings screen: four tabs (high score, points, games, win rate) over the session's
// lists, a progress indicator while no main list has come and a status line is set.
class RankingScreen : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QList<RankingEntryPtr> rankings;
        QList<RankingEntryPtr> winRateRankings;
        bool waiting = false; // main list empty and a status line set
        std::function<void()> onBack;
    };
    explicit RankingScreen(Props props, QWidget* parent = nullptr);
    void setProps(Props props);

    int currentTab() const;
    void selectTab(int index);
    bool showsProgress() const;
    RankingListModel* model(int tab) const { return m_models.value(tab); }
    bool showsNoRows(int tab) const;
    double scale() const { return m_scale; }
    QListView* list(int tab) const { return m_lists.value(tab); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyScale();

    Props m_props;
    QList<ChoiceChip*> m_tabs;
    QStackedWidget* m_pages = nullptr;
    QList<RankingListModel*> m_models;
    QList<QStackedWidget*> m_tabPages;
    QWidget* m_progress = nullptr;
    QList<QListView*> m_lists;
    QList<ElidedLabel*> m_noRows;
    ElidedLabel* m_title = nullptr;
    QVBoxLayout* m_layout = nullptr;
    double m_scale = 1.0;
};
