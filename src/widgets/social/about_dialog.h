#pragma once

#include "l10n/app_localizations.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class ElidedLabel;

// The about dialog: the application icon, the name twice, the version line and the
// sound engine's diagnostics, with a Close button. An empty version still opens it.
class AboutDialog : public QWidget {
    Q_OBJECT
public:
    AboutDialog(const QString& version, const QString& diagnostics, QWidget* parent = nullptr);

    QString versionLine() const;
    QString diagnosticsText() const;
    class QPushButton* closeButton() const { return m_close; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ElidedLabel* m_version = nullptr;
    ElidedLabel* m_diagnostics = nullptr;
    QPushButton* m_close = nullptr;
};

// "Version " and its translations, followed by the version.
QString aboutVersionLine(const AppLocalizations& l10n, const QString& version);

// Opens the dialog over the window of `context` with the page dimmed to 55 % black;
// resumes when it has closed.
QCoro::Task<> showAboutDialog(QWidget* context, QString version, QString diagnostics);
