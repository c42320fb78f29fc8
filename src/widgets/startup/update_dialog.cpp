/*
 * Shows a modal card announcing an app update, either required or optional, with an icon, title,
 * message and Later and Update Now buttons. The constructor builds the widgets, then applyScale
 * sets sizes and styles and retranslate sets fonts and texts. Both run again when reparenting
 * changes the window scale, and retranslate also runs on each language change. Update Now tries to
 * open the store address through Browser and then closes the route with UpdateNow.
 * showUpdateDialogIfNeeded creates the dialog only when an update exists and awaits the route's
 * result.
 */
#include "widgets/startup/update_dialog.h"

#include "l10n/app_localizations.h"
#include "platform/browser.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/scale.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kRequiredIconColor(0x8d, 0x3b, 0x2a); // dark red-brown
const QColor kOptionalIconColor(0x2e, 0x7d, 0x32); // green
const QColor kPanelColor(0xff, 0xfb, 0xfe);
const QColor kTitleColor(0x1d, 0x1b, 0x20);
const QColor kMessageColor(0x49, 0x45, 0x4f);
const QColor kButtonColor(0x67, 0x50, 0xa4);
constexpr double kTitleSize = 22;
constexpr double kMessageSize = 14;
constexpr double kButtonSize = 14;
constexpr double kIconSize = 26;

char16_t updateIcon()
{
    const char16_t named = materialIconCodepoint(QStringLiteral("system_update"));
    // The glyph is looked up by name in the icon font, and a fixed code point is used when the
    // lookup returns 0.
    return named ? named : char16_t(0xe62a);
}

} // namespace

UpdateDialog::UpdateDialog(UpdateInfo info, Browser* browser, QWidget* parent)
    : QWidget(parent), m_info(std::move(info)), m_browser(browser ? browser : &Browser::instance())
{
    setAttribute(Qt::WA_TranslucentBackground);
    loadMaterialIconFont();

    m_icon = new QLabel(this);
    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    // Plain text keeps the message and title, which include the version from UpdateInfo, from
    // being interpreted as rich-text markup.
    m_message->setTextFormat(Qt::PlainText);
    m_title->setTextFormat(Qt::PlainText);
    m_later = new QPushButton(this);
    m_update = new QPushButton(this);
    for (QPushButton* button : {m_later, m_update}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
    }
    // A required update hides Later. With escape disabled by showUpdateDialogIfNeeded, Update Now
    // is then the only way to close the card.
    m_later->setVisible(!isRequired());
    m_update->setDefault(true);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_icon, 0, Qt::AlignTop);
    titleRow->addWidget(m_title, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_later);
    actions->addWidget(m_update);
    auto* column = new QVBoxLayout(this);
    column->addLayout(titleRow);
    column->addWidget(m_message);
    column->addLayout(actions);

    connect(m_later, &QPushButton::clicked, this, [this] { finish(UpdateDialogResult::Later); });
    connect(m_update, &QPushButton::clicked, this, [this] {
        // The route closes with UpdateNow even when openStore refuses the address or fails to open
        // it; its return value is not used here.
        openStore();
        finish(UpdateDialogResult::UpdateNow);
    });
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &UpdateDialog::retranslate);

    applyScale();
    retranslate();
}

QString UpdateDialog::titleText() const
{
    if (isRequired())
        return tr4(QStringLiteral("업데이트 필요"), QStringLiteral("Update Required"),
                   QStringLiteral("アップデートが必要です"), QStringLiteral("需要更新"));
    return tr4(QStringLiteral("업데이트 안내"), QStringLiteral("Update Available"),
               QStringLiteral("アップデートのお知らせ"), QStringLiteral("更新提示"));
}

QString UpdateDialog::messageText() const
{
    // The version is spliced into all four translations, so each language shows the same value,
    // e.g. "(2.1.0)".
    const QString v = m_info.latestVersion;
    if (isRequired())
        return tr4(
            QStringLiteral("현재 버전은 더 이상 지원되지 않습니다.\n최신 버전(") + v +
                QStringLiteral(")으로 업데이트해 주세요."),
            QStringLiteral("This version is no longer supported.\nPlease update to the latest version (") +
                v + QStringLiteral(")."),
            QStringLiteral("現在のバージョンはサポートされていません。\n最新バージョン（") + v +
                QStringLiteral("）に更新してください。"),
            QStringLiteral("当前版本已不再支持。\n请更新至最新版本（") + v + QStringLiteral("）。"));
    return tr4(
        QStringLiteral("새 버전(") + v + QStringLiteral(")이 출시되었습니다.\n업데이트하시겠습니까?"),
        QStringLiteral("A new version (") + v + QStringLiteral(") is available.\nWould you like to update?"),
        QStringLiteral("新しいバージョン（") + v + QStringLiteral("）が公開されました。\n更新しますか？"),
        QStringLiteral("新版本（") + v + QStringLiteral("）已发布。\n是否要更新？"));
}

bool UpdateDialog::openStore()
{
    const QUrl url(m_info.storeUrl.trimmed());
    const QString scheme = url.scheme().toLower();
    // The address comes from a server document: only a web address is handed on.
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        qDebug().noquote() << "UpdateDialog: refused to open a store address that is not http(s) (scheme \"" +
                                  scheme + "\")";
        return false;
    }
    // canOpen is asked first, so an address the platform cannot handle is logged and refused
    // rather than passed to open.
    if (!m_browser->canOpen(url)) {
        qDebug() << "UpdateDialog: the store address cannot be opened";
        return false;
    }
    return m_browser->open(url);
}

void UpdateDialog::retranslate()
{
    const AppLanguage language = AppLocalizations::of().language();
    // Font sizes are multiplied by m_scale here, which is why retranslate must run again whenever
    // the scale changes.
    m_title->setFont(appFont(language, kTitleSize * m_scale, 400));
    m_message->setFont(appFont(language, kMessageSize * m_scale, 400));
    for (QPushButton* button : {m_later, m_update})
        button->setFont(appFont(language, kButtonSize * m_scale, 500));
    m_title->setText(titleText());
    m_message->setText(messageText());
    m_later->setText(tr4(QStringLiteral("나중에"), QStringLiteral("Later"), QStringLiteral("後で"),
                         QStringLiteral("稍后")));
    m_update->setText(tr4(QStringLiteral("지금 업데이트"), QStringLiteral("Update Now"),
                          QStringLiteral("今すぐ更新"), QStringLiteral("立即更新")));
    updateGeometry();
}

void UpdateDialog::applyScale()
{
    const QColor iconColor = isRequired() ? kRequiredIconColor : kOptionalIconColor;
    m_icon->setPixmap(materialIconPixmap(updateIcon(), iconColor, kIconSize * m_scale, devicePixelRatioF()));
    const int pad = qRound(kPadding * m_scale);
    // The bottom margin is three quarters of the others, leaving less space under the button row.
    layout()->setContentsMargins(pad, pad, pad, qRound(pad * 0.75));
    // The cast relies on the layout being the QVBoxLayout created in the constructor.
    static_cast<QVBoxLayout*>(layout())->setSpacing(qRound(16 * m_scale));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kTitleColor.name()));
    m_message->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kMessageColor.name()));
    m_icon->setStyleSheet(QStringLiteral("background: transparent;"));
    const QString buttonStyle = QStringLiteral("QPushButton { color: %1; border: none; padding: %2px %3px; "
                                               "border-radius: %4px; background: transparent; }"
                                               "QPushButton:hover { background: %5; }")
                                    .arg(kButtonColor.name())
                                    .arg(qRound(10 * m_scale))
                                    .arg(qRound(12 * m_scale))
                                    .arg(qRound(20 * m_scale))
                                    .arg(withOpacity(kButtonColor, 0.08).name(QColor::HexArgb));
    m_later->setStyleSheet(buttonStyle);
    m_update->setStyleSheet(buttonStyle);
    // The width is fixed from kWidth times the scale, so the word-wrapped labels grow downward
    // rather than widening the card.
    setFixedWidth(qRound(kWidth * m_scale));
}

void UpdateDialog::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The scale depends on the window the dialog sits in, so it is recomputed only when the parent
    // changes. qFuzzyCompare skips rebuilding when the factor is effectively unchanged.
    if (event->type() == QEvent::ParentChange) {
        const double scale = windowScaleFactor(this, ScaleGroup::Dialog);
        if (!qFuzzyCompare(scale, m_scale)) {
            m_scale = scale;
            applyScale();
            retranslate();
        }
    }
}

void UpdateDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPanel(painter, QRectF(rect()), PanelStyle{kPanelColor, Qt::transparent, 0, kRadius * m_scale, {}});
}

void UpdateDialog::finish(UpdateDialogResult result)
{
    closeModalRoute(this, result);
}

QCoro::Task<std::optional<UpdateDialogResult>> showUpdateDialogIfNeeded(QWidget* context, UpdateInfo info,
                                                                        Browser* browser)
{
    if (info.status == UpdateStatus::None || !context)
        co_return std::nullopt;
    const bool required = info.status == UpdateStatus::Required;
    auto* dialog = new UpdateDialog(std::move(info), browser);
    ModalRouteOptions options;
    // Tapping outside the card never dismisses it, whether the update is required or optional.
    options.barrierDismissible = false;
    options.escapeDismisses = !required; // the back action closes an optional update only
    // The shadow is painted behind the card's current geometry, using the same corner radius as
    // the panel.
    options.paintBehindContent = [](QPainter& painter, QWidget* content, const QSize&) {
        paintBoxShadows(painter, QRectF(content->geometry()), UpdateDialog::kRadius, elevationShadows(6));
    };
    co_return co_await showModalRoute<UpdateDialogResult>(context, dialog, std::move(options));
}
