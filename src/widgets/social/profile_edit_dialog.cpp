/*
 * A modal dialog that edits the player's nickname and picture and returns a ProfileEditResult.
 * Changing the image picks, crops and uploads through the props' picker and upload function in a
 * coroutine. While it runs, m_uploading blocks the other actions, and redraw shows the veil and
 * disables the buttons. Removing the image asks for confirmation first. m_photoUrl and m_removed
 * track the pending picture; save trims the name and closes the route with them.
 */
#include "widgets/social/profile_edit_dialog.h"

#include "l10n/app_localizations.h"
#include "services/assets/image_upload_service.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/circular_spinner.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/styled_text_field.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/social/grapheme_limit.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_formats.h"
#include "widgets/social/social_icons.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The avatar and its veil are both 2 × 44 = 88 px square.
constexpr double kAvatarRadius = 44;

QString t(const QString& ko, const QString& en, const QString& ja, const QString& zh)
{
    return pickText(AppLocalizations::of(), ko, en, ja, zh);
}

QString editProfileTitle()
{
    return t(QStringLiteral("프로필 편집"), QStringLiteral("Edit Profile"),
             QStringLiteral("プロフィール編集"), QStringLiteral("编辑资料"));
}

// The dark veil with a spinner over the avatar while an upload runs.
class UploadVeil : public QWidget {
public:
    explicit UploadVeil(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* spinner = new CircularSpinner(32, 3.5);
        spinner->setColor(Qt::white);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The ellipse fills the whole square rect, so over the avatar it is a circle.
        painter.setBrush(QColor::fromRgba(Palette::shade(120)));
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

ProfileEditDialog::ProfileEditDialog(Props props, QWidget* parent)
    : QWidget(parent), m_props(std::move(props)), m_photoUrl(m_props.photoUrl)
{
    setObjectName(QStringLiteral("ProfileEditDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto* title = new ElidedLabel(editProfileTitle());
    title->setTextFont(appFont(18, 800));
    title->setColor(QColor::fromRgba(Palette::ink));
    layout->addWidget(title);

    AvatarView::Props avatar;
    avatar.name = m_props.playerName;
    avatar.radius = kAvatarRadius;
    avatar.initialRule = AvatarView::InitialRule::FirstCharacter;
    m_avatar = new AvatarView(avatar);
    m_avatar->setFixedSize(int(kAvatarRadius * 2), int(kAvatarRadius * 2));
    m_avatar->setCursor(Qt::PointingHandCursor);
    // The filter lets a click on the avatar start a pick as well; see eventFilter.
    m_avatar->installEventFilter(this);
    // The veil is a child of the avatar with the same geometry, so it covers it. It stays hidden
    // until redraw sees an upload.
    m_veil = new UploadVeil(m_avatar);
    m_veil->setGeometry(0, 0, int(kAvatarRadius * 2), int(kAvatarRadius * 2));
    m_veil->hide();
    layout->addWidget(m_avatar, 0, Qt::AlignHCenter);

    auto* imageRow = new QHBoxLayout;
    imageRow->addStretch(1);
    m_change = makeSocialTextButton(t(QStringLiteral("이미지 변경"), QStringLiteral("Change Image"),
                                      QStringLiteral("画像を変更"), QStringLiteral("更换图片")),
                                    QColor::fromRgba(Palette::green), SocialIcon::image);
    m_remove = makeSocialTextButton(t(QStringLiteral("이미지 제거"), QStringLiteral("Remove Image"),
                                      QStringLiteral("画像を削除"), QStringLiteral("移除图片")),
                                    QColor::fromRgba(Palette::brown), SocialIcon::deleteIcon);
    imageRow->addWidget(m_change);
    imageRow->addWidget(m_remove);
    imageRow->addStretch(1);
    layout->addLayout(imageRow);

    m_name = new StyledTextField(t(QStringLiteral("닉네임"), QStringLiteral("Nickname"),
                                   QStringLiteral("ニックネーム"), QStringLiteral("昵称")));
    // Counted in the characters people see, not the line edit's code units.
    m_name->lineEdit()->setText(m_props.playerName);
    // The last accepted text, which limitName compares against, so it must start equal to the
    // field.
    m_nameBefore = m_props.playerName;
    layout->addWidget(m_name);
    m_counter = new QLabel;
    m_counter->setObjectName(QStringLiteral("NicknameCounter"));
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setFont(appFont(11));
    m_counter->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(Palette::mutedText).name()));
    layout->addWidget(m_counter, 0, Qt::AlignRight);
    m_errorLine = new ElidedLabel;
    m_errorLine->setTextFont(appFont(13, 600));
    m_errorLine->setColor(QColor::fromRgba(Palette::errorRed));
    m_errorLine->setMaxLines(3);
    layout->addWidget(m_errorLine);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = makeSocialTextButton(t(QStringLiteral("취소"), QStringLiteral("Cancel"),
                                      QStringLiteral("キャンセル"), QStringLiteral("取消")));
    m_save = makeSocialFilledButton(
        t(QStringLiteral("저장"), QStringLiteral("Save"), QStringLiteral("保存"), QStringLiteral("保存")));
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    layout->addLayout(actions);

    // Each coroutine is started with this as context and checks m_uploading itself.
    connect(m_change, &QPushButton::clicked, this, [this] { QCoro::connect(pickAndUpload(), this, [] {}); });
    connect(m_remove, &QPushButton::clicked, this,
            [this] { QCoro::connect(confirmRemoveImage(), this, [] {}); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Ignored during an upload, on top of redraw disabling the button.
        if (!m_uploading)
            dismissModalRoute(this);
    });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // textEdited fires only for user edits, so limitName's own setText does not call it again.
    // textChanged fires for both and keeps the counter current.
    connect(m_name->lineEdit(), &QLineEdit::textEdited, this, [this] { limitName(); });
    connect(m_name->lineEdit(), &QLineEdit::textChanged, this, [this] { redraw(); });
    // Fills the counter and the button states before the first show.
    redraw();
}

void ProfileEditDialog::redraw()
{
    AvatarView::Props avatar = m_avatar->props();
    // Without a picture to show, the avatar is given an empty photoUrl.
    avatar.photoUrl = pictureShown() ? *m_photoUrl : QString();
    m_avatar->setProps(avatar);
    m_veil->setVisible(m_uploading);
    m_change->setEnabled(!m_uploading);
    // Remove Image is hidden while there is no picture to remove.
    m_remove->setVisible(pictureShown());
    m_remove->setEnabled(!m_uploading);
    m_cancel->setEnabled(!m_uploading);
    m_save->setEnabled(!m_uploading);
    // Counted with graphemeCount, the same measure the limit applies to.
    m_counter->setText(
        QStringLiteral("%1/%2").arg(graphemeCount(m_name->lineEdit()->text())).arg(kMaxNameLength));
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
}

void ProfileEditDialog::limitName()
{
    QLineEdit* edit = m_name->lineEdit();
    // Given the previous text, the new one and the cursor. The field is rewritten only when the
    // result differs, so edits within the limit keep their cursor.
    const LimitedEdit limited = limitEdit(m_nameBefore, edit->text(), edit->cursorPosition(), kMaxNameLength);
    if (limited.text != edit->text()) {
        edit->setText(limited.text);
        edit->setCursorPosition(limited.cursor);
    }
    // Stored after any rewrite, so the next edit is compared with what the field really holds.
    m_nameBefore = edit->text();
}

bool ProfileEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A release on the avatar is consumed even during an upload, so nothing else reacts to it.
    if (watched == m_avatar && event->type() == QEvent::MouseButtonRelease) {
        if (!m_uploading)
            QCoro::connect(pickAndUpload(), this, [] {});
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> ProfileEditDialog::pickAndUpload()
{
    // A call while an upload runs returns at once, and so does a call with no picker.
    if (m_uploading || !m_props.picker)
        co_return;
    QPointer<ProfileEditDialog> self(this);
    // Copied to locals because the dialog may be destroyed during any await; self is checked after
    // each await before members are touched.
    const std::shared_ptr<ProfileImagePicker> picker = m_props.picker;
    const auto onUpload = m_props.onUpload;
    QString detail;
    bool failed = false;
    QString cropped;
    try {
        const std::optional<QString> chosen = co_await picker->pickImage(this);
        // A closed dialog or a cancelled pick ends quietly, with no error shown.
        if (!self || !chosen)
            co_return;
        const QString title = editProfileTitle();
        const std::optional<QString> file = co_await picker->cropToSquare(this, *chosen, title);
        if (!self || !file)
            co_return;
        // Kept outside the try so the failure path can delete the file too.
        cropped = *file;
        // The veil and the disabled buttons appear only once cropping is done, while the upload
        // runs.
        m_uploading = true;
        m_error.reset();
        redraw();
        // A missing upload function is reported like a failed upload, through the catch below.
        if (!onUpload)
            throw std::runtime_error("no upload service");
        const QString address = co_await onUpload(cropped);
        // The cropped file is deleted as soon as the upload returns, before checking whether the
        // dialog survived.
        QFile::remove(cropped);
        if (!self)
            co_return;
        m_photoUrl = address;
        // A new upload undoes an earlier removal.
        m_removed = false;
        m_uploading = false;
        redraw();
    } catch (const ImageUploadException& e) {
        failed = true;
        detail = e.message();
    } catch (const std::exception& e) {
        failed = true;
        detail = QString::fromUtf8(e.what());
    }
    if (!failed)
        co_return;
    // Set only once cropping succeeded, so a failed pick leaves no file to delete.
    if (!cropped.isEmpty())
        QFile::remove(cropped);
    if (!self)
        co_return;
    m_uploading = false;
    // uploadFailedLine builds the shown line from the current language and the caught detail.
    m_error = uploadFailedLine(AppLocalizations::of(), detail);
    redraw();
}

QCoro::Task<> ProfileEditDialog::confirmRemoveImage()
{
    if (m_uploading)
        co_return;
    QPointer<ProfileEditDialog> self(this);
    const ConfirmDialog::Props props = removeImageConfirmProps(AppLocalizations::of());
    const bool yes = co_await showConfirmDialog(this, props);
    // A closed dialog or a "no" leaves the picture as it was.
    if (!self || !yes)
        co_return;
    // The removal is only recorded here; save passes it to the caller in the result.
    m_removed = true;
    m_photoUrl.reset();
    redraw();
}

void ProfileEditDialog::save()
{
    if (m_uploading)
        return;
    // Surrounding spaces are trimmed, so a name of spaces alone counts as empty.
    const QString name = m_name->lineEdit()->text().trimmed();
    if (name.isEmpty()) {
        m_error = t(QStringLiteral("닉네임을 입력해 주세요."), QStringLiteral("Please enter a nickname."),
                    QStringLiteral("ニックネームを入力してください。"), QStringLiteral("请输入昵称。"));
        redraw();
        return;
    }
    // After a removal the photo is nullopt and removed is true. Otherwise the current url is
    // passed, either the original or a new upload.
    ProfileEditResult result{name, m_removed ? std::nullopt : m_photoUrl, m_removed};
    closeModalRoute(this, result);
}

QSize ProfileEditDialog::sizeHint() const
{
    // Width fixed at 400, with the layout's natural height.
    return QSize(400, QWidget::sizeHint().height());
}

void ProfileEditDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCreamPanel(painter, QRectF(rect()), 22);
}

QCoro::Task<std::optional<ProfileEditResult>> showProfileEditDialog(QWidget* context,
                                                                    ProfileEditDialog::Props props)
{
    auto* dialog = new ProfileEditDialog(std::move(props));
    const ModalRouteOptions options;
    // Resolves with the result that save hands to closeModalRoute.
    co_return co_await showModalRoute<ProfileEditResult>(context, static_cast<QWidget*>(dialog), options);
}
