#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QWidget>

// A small yes/no dialog: a title, a plain-text message, a quiet "Cancel" and a confirm
// button (red when destructive). It closes with true for the confirm button and false
// for Cancel; a tap outside or Escape counts as Cancel.
class ConfirmDialog : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString title;
        QString message;
        QString cancelLabel;
        QString confirmLabel;
        bool destructive = true;
        // The confirm button's colour when valid, in place of the usual green or red.
        QColor confirmColor = QColor();
        int titleWeight = 800;
    };
    explicit ConfirmDialog(Props props, QWidget* parent = nullptr);

    class QPushButton* cancelButton() const { return m_cancel; }
    class QPushButton* confirmButton() const { return m_confirm; }
    class ElidedLabel* titleLabel() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
    ElidedLabel* m_title = nullptr;
};

// Opens the dialog over the window of `context`; false when dismissed.
QCoro::Task<bool> showConfirmDialog(QWidget* context, ConfirmDialog::Props props);

#include "l10n/app_localizations.h"

// The account deletion's question: "Delete Account", its text, "Cancel" and a red "Delete".
ConfirmDialog::Props deleteAccountConfirmProps(const AppLocalizations& l10n);
// The profile picture's removal: "Remove Image", "Remove your profile image?".
ConfirmDialog::Props removeImageConfirmProps(const AppLocalizations& l10n);
