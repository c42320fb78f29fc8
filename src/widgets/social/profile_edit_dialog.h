#pragma once

#include "widgets/social/profile_image_picker.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AvatarView;
class CircularSpinner;
class ElidedLabel;
class QLabel;
class QPushButton;
class StyledTextField;

// What Save closes the profile editor with.
struct ProfileEditResult {
    QString name;                    // trimmed
    std::optional<QString> photoUrl; // none when the picture was removed
    bool removePhoto = false;
};

// The profile editor: the avatar (a tap chooses a new picture), "Change Image" and
// "Remove Image", the nickname (at most 18 characters as people see them) and the error line. A chosen
// picture is cropped and uploaded at once; Save closes with the result, Cancel or a tap
// outside with none.
class ProfileEditDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 18;

    struct Props {
        QString playerName;              // the user's saved name
        std::optional<QString> photoUrl; // the user's picture
        // Uploads a cropped picture file; resumes with its web address, may throw.
        std::function<QCoro::Task<QString>(QString)> onUpload;
        std::shared_ptr<ProfileImagePicker> picker;
    };

    explicit ProfileEditDialog(Props props, QWidget* parent = nullptr);

    bool uploading() const { return m_uploading; }
    bool removed() const { return m_removed; }
    const std::optional<QString>& photoUrl() const { return m_photoUrl; }
    const std::optional<QString>& error() const { return m_error; }
    bool pictureShown() const { return !m_removed && m_photoUrl.has_value(); }

    AvatarView* avatar() const { return m_avatar; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    StyledTextField* nameField() const { return m_name; }

    // The three actions, as the buttons run them.
    QCoro::Task<> pickAndUpload();
    QCoro::Task<> confirmRemoveImage();
    void save();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    void limitName();

    Props m_props;
    std::optional<QString> m_photoUrl;
    bool m_removed = false;
    bool m_uploading = false;
    std::optional<QString> m_error;
    QString m_nameBefore; // the nickname before the latest edit

    AvatarView* m_avatar = nullptr;
    QWidget* m_veil = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_remove = nullptr;
    StyledTextField* m_name = nullptr;
    QLabel* m_counter = nullptr;
    ElidedLabel* m_errorLine = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

// Opens the editor over the window of `context`; the result on Save, none otherwise.
QCoro::Task<std::optional<ProfileEditResult>> showProfileEditDialog(QWidget* context,
                                                                    ProfileEditDialog::Props props);
