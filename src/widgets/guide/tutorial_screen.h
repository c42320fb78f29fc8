#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DragScrollArea;
class TableBackground;
class TutorialCardGuide;
class TutorialFooter;
class TutorialHeader;
class TutorialRuleGrid;
class QVBoxLayout;

// What the guide's caller gives it. The guide never closes itself: its buttons only call
// these back.
struct TutorialScreenProps {
    std::function<void()> onStart;     // the footer's main button
    std::optional<QString> startLabel; // none: "Start Game" in the language in scope
    std::function<void()> onSkip;      // empty: no Skip button
};

// The illustrated rules guide: one scrolling page over the table backdrop with a title
// block, an example card with three markers beside a four-item legend, three rule cards,
// and a footer with the main button and, when asked for, Skip. Holds no state of its own;
// its layout follows the window width and its texts the language in scope.
class TutorialScreen : public QWidget {
    Q_OBJECT
public:
    explicit TutorialScreen(TutorialScreenProps props = {}, QWidget* parent = nullptr);

    void setProps(TutorialScreenProps props);
    const TutorialScreenProps& props() const { return m_props; }

    TutorialHeader* header() const { return m_header; }
    TutorialCardGuide* cardGuide() const { return m_cardGuide; }
    TutorialRuleGrid* ruleGrid() const { return m_ruleGrid; }
    TutorialFooter* footer() const { return m_footer; }
    DragScrollArea* contentScroll() const { return m_scroll; }
    // The content column's rectangle in the screen (for layout checks).
    QRect contentRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    TutorialScreenProps m_props;
    double m_laidOutWidth = -1;
    TableBackground* m_background;
    DragScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    TutorialHeader* m_header;
    TutorialCardGuide* m_cardGuide;
    TutorialRuleGrid* m_ruleGrid;
    TutorialFooter* m_footer;
};
