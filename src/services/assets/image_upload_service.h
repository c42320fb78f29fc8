#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <stdexcept>

// The upload's refusal: the service answered, but without a usable picture address.
class ImageUploadException : public std::runtime_error {
public:
    explicit ImageUploadException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Uploads a profile picture to the game web site's image service. Holds no state.
class ImageUploadService {
public:
    // To reach the service, and again to send the picture and for the answer to begin.
    static constexpr int kHeadLimitMs = 30'000;
    // The answer is a small JSON document with the picture's address; anything longer is
    // dropped before it is held.
    static constexpr qint64 kAnswerCapBytes = 64 * 1024;

    // POSTs `filePath` (streamed from disk) as multipart/form-data with the field
    // "userId" and the file part "image"; resumes with the picture's web address.
    // Throws ImageUploadException for a refusal, std::runtime_error for a transport
    // failure, a timeout, an answer over kAnswerCapBytes or an unreadable file. Only an http or https address
    // is taken.
    QCoro::Task<QString> uploadProfileImage(QString filePath, QString userId);

    // "<game web site>/img/upload/profile".
    static QUrl uploadUrl();
    // The same against another address and head limit (tests).
    QCoro::Task<QString> upload(QUrl url, QString filePath, QString userId, int headLimitMs);

    // image/png, image/webp, image/gif by the extension (any case), else image/jpeg.
    static QString contentTypeForPath(const QString& path);
    // The picture address from a status and body, or the failure to throw.
    static QString readAnswer(int status, const QByteArray& body);
};
