#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class HomeButton;
class QSpacerItem;

// The guide's footer bar: the gold main button and, only when the caller wants it, Skip.
// The bar spans the page, so that it reads as the page's foot and not as a box of its own
// behind the button; its buttons stand in a centred column at most 520 wide.
class TutorialFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMarginH = 18;
    static constexpr int kMarginTop = 12;
    static constexpr int kMarginBottom = 18;

    explicit TutorialFooter(QWidget* parent = nullptr);

    void setActions(std::function<void()> onStart, const std::optional<QString>& startLabel,
                    std::function<void()> onSkip);
    HomeButton* startButton() const { return m_start; }
    HomeButton* skipButton() const { return m_skip; } // hidden without a Skip action

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();

    std::function<void()> m_onStart;
    std::optional<QString> m_startLabel;
    std::function<void()> m_onSkip;
    HomeButton* m_start;
    QSpacerItem* m_skipGap;
    HomeButton* m_skip;
};
