#pragma once

#include "services/session/update_service.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class Browser;
class QLabel;
class QPushButton;

enum class UpdateDialogResult { Later, UpdateNow };

// Tells the user that a newer version exists and offers to open its store page. An
// optional update offers "Later" too; a required one only "Update Now", and the back
// action does not close it. Either way the application goes on afterwards.
class UpdateDialog : public QWidget {
    Q_OBJECT
public:
    // `browser` defaults to Browser::instance().
    explicit UpdateDialog(UpdateInfo info, Browser* browser = nullptr, QWidget* parent = nullptr);

    const UpdateInfo& info() const { return m_info; }
    bool isRequired() const { return m_info.status == UpdateStatus::Required; }

    QString titleText() const;
    QString messageText() const;
    QPushButton* laterButton() const { return m_later; }
    QPushButton* updateButton() const { return m_update; }

    // Opens the store address when it is an http(s) address the platform can open;
    // returns whether it was opened. The dialog closes either way (see the buttons).
    bool openStore();

    static constexpr double kWidth = 360;
    static constexpr double kRadius = 24;
    static constexpr double kPadding = 24;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void applyScale();
    void finish(UpdateDialogResult result);

    UpdateInfo m_info;
    Browser* m_browser;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_later;
    QPushButton* m_update;
    double m_scale = 1.0;
};

// Does nothing for UpdateStatus::None; else shows the dialog as a modal route over the
// window of `context` (a tap outside does not close it) and completes when it has closed.
QCoro::Task<std::optional<UpdateDialogResult>> showUpdateDialogIfNeeded(QWidget* context, UpdateInfo info,
                                                                        Browser* browser = nullptr);
