#pragma once

#include "widgets/social/social_formats.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QListView;
class QStackedWidget;
class ChoiceChip;

// The rows of a tab: the played entries (games > 0) sorted by high score, points or
// games, or every win-rate entry sorted by win rate; descending, equal keys kept in the
// server's order.
QList<RankingEntryPtr> rankingRows(RankingCriterion criterion, const QList<RankingEntryPtr>& rankings,
                                   const QList<RankingEntryPtr>& winRateRankings);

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
    QList<ChoiceChip*> m_tabs;
    QStackedWidget* m_pages = nullptr;
    QList<RankingListModel*> m_models;
    QList<QStackedWidget*> m_tabPages;
    QWidget* m_progress = nullptr;
    double m_scale = 1.0;
};
