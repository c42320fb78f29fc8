/*
 * Builds a yes/no panel: a title of up to two lines, a message without a line limit, and Cancel
 * and confirm buttons aligned to the right. Each button closes the modal route the dialog sits in,
 * Cancel with false and confirm with true. showConfirmDialog opens the dialog as a modal route and
 * turns a closing without an answer into false. Two factories fill Props for the account deletion
 * and the image removal questions in four languages.
 */
#include "widgets/social/confirm_dialog.h"

#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/social/social_buttons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(Props props, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ConfirmDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(12);
    auto* title = new ElidedLabel(props.title);
    m_title = title;
    title->setTextFont(appFont(18, props.titleWeight));
    title->setColor(QColor::fromRgba(Palette::ink));
    // A long title wraps onto a second line before it is cut; the message's 0 sets no line limit.
    title->setMaxLines(2);
    layout->addWidget(title);
    auto* message = new ElidedLabel(props.message);
    message->setTextFont(appFont(14, 400));
    message->setColor(QColor::fromRgba(Palette::ink));
    message->setMaxLines(0);
    layout->addWidget(message);
    auto* actions = new QHBoxLayout;
    // The stretch pushes both buttons to the right end, Cancel first.
    actions->addStretch(1);
    m_cancel = makeSocialTextButton(props.cancelLabel, QColor::fromRgba(Palette::brown));
    // An explicit valid confirmColor wins over destructive. Otherwise a destructive dialog gets
    // the error red, and a non-destructive one the button's own default fill.
    if (props.confirmColor.isValid())
        m_confirm = makeSocialFilledButton(props.confirmLabel, props.confirmColor);
    else if (props.destructive)
        m_confirm = makeSocialFilledButton(props.confirmLabel, QColor::fromRgba(Palette::errorRed));
    else
        m_confirm = makeSocialFilledButton(props.confirmLabel);
    actions->addWidget(m_cancel);
    actions->addWidget(m_confirm);
    layout->addLayout(actions);
    // The boolean given to closeModalRoute is the answer that showModalRoute hands back to
    // showConfirmDialog.
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeModalRoute(this, false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { closeModalRoute(this, true); });
}

// The width is fixed at 420; only the height comes from the layout.
QSize ConfirmDialog::sizeHint() const
{
    return QSize(420, QWidget::sizeHint().height());
}

void ConfirmDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The panel's cream rounded background (radius 20) fills the whole widget under the children.
    paintCreamPanel(painter, QRectF(rect()), 20);
}

QCoro::Task<bool> showConfirmDialog(QWidget* context, ConfirmDialog::Props props)
{
    auto* dialog = new ConfirmDialog(std::move(props));
    ModalRouteOptions options;
    // The route yields no value when it closes without an answer, and value_or maps that to false,
    // the same as Cancel.
    const std::optional<bool> answer =
        co_await showModalRoute<bool>(context, static_cast<QWidget*>(dialog), options);
    co_return answer.value_or(false);
}

ConfirmDialog::Props deleteAccountConfirmProps(const AppLocalizations& l10n)
{
    // Aggregate order is title, message, cancel label, confirm label, destructive. confirmColor
    // stays invalid, so the confirm button is red, and the title keeps weight 800.
    return {
        pickText(l10n, QStringLiteral("회원 탈퇴"), QStringLiteral("Delete Account"), QStringLiteral("退会"),
                 QStringLiteral("注销账号")),
        pickText(l10n, QStringLiteral("탈퇴하면 랭킹 기록이 모두 삭제됩니다. 정말 탈퇴하시겠습니까?"),
                 QStringLiteral("All ranking records will be deleted. Are you sure you want to delete your "
                                "account?"),
                 QStringLiteral("ランキング記録がすべて削除されます。本当に退会しますか？"),
                 QStringLiteral("所有排行榜记录将被删除。确定要注销账号吗？")),
        pickText(l10n, QStringLiteral("취소"), QStringLiteral("Cancel"), QStringLiteral("キャンセル"),
                 QStringLiteral("取消")),
        pickText(l10n, QStringLiteral("탈퇴"), QStringLiteral("Delete"), QStringLiteral("退会する"),
                 QStringLiteral("注销")),
        true};
}

ConfirmDialog::Props removeImageConfirmProps(const AppLocalizations& l10n)
{
    const QString remove = pickText(l10n, QStringLiteral("이미지 제거"), QStringLiteral("Remove Image"),
                                    QStringLiteral("画像を削除"), QStringLiteral("移除图片"));
    // The title text is reused as the confirm button's label, and destructive makes that button
    // red.
    return {remove,
            pickText(l10n, QStringLiteral("프로필 이미지를 제거하시겠습니까?"),
                     QStringLiteral("Remove your profile image?"),
                     QStringLiteral("プロフィール画像を削除しますか？"), QStringLiteral("要移除头像吗？")),
            pickText(l10n, QStringLiteral("취소"), QStringLiteral("Cancel"), QStringLiteral("キャンセル"),
                     QStringLiteral("取消")),
            remove, true};
}
