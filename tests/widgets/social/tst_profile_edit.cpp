// The profile editor: nickname rules, removing the picture, choosing, cropping and
// uploading one (also through the real upload to a local multipart-parsing service),
// the busy state, and the crop rule.

#include "platform/image_crop.h"
#include "services/assets/image_upload_service.h"
#include "support/picture_checks.h"
#include "support/socketio_peer_process.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/styled_text_field.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/social/profile_edit_dialog.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroSignal>

using namespace widgets_test;

namespace {

// A picker whose answers the test sets.
class FakePicker final : public ProfileImagePicker {
public:
    // chosen starts as a path, so pickImage yields a file unless a test resets it; cropped starts
    // empty, so cropToSquare yields nothing until a test sets it, which is how a cancelled crop is
    // played.
    std::optional<QString> chosen = QStringLiteral("/tmp/chosen.png");
    std::optional<QString> cropped;
    // When set, cropToSquare throws before any co_return, so the exception comes out of the
    // awaited crop step; cropFailureShowsItsDescription expects its message inside the dialog's
    // error text.
    bool cropThrows = false;
    // Counts every call to pickImage; uploadOutcomes checks it stays at 1 while busy, showing a
    // click on the avatar starts no second pick.
    int picks = 0;
    QCoro::Task<std::optional<QString>> pickImage(QWidget*) override
    {
        ++picks;
        co_return chosen;
    }
    QCoro::Task<std::optional<QString>> cropToSquare(QWidget*, QString, QString) override
    {
        if (cropThrows)
            throw std::runtime_error("cannot read the picture: bad data");
        co_return cropped;
    }
};

// Holds an upload until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    // Returned when refusal and failure are both empty; refusal is checked first, so a row that
    // set both would report only the refusal.
    QString answer = QStringLiteral("https://img.example/new.jpg");
    QString refusal;
    QString failure;
    // calls and lastPath are written before gatedUpload waits, so a test can see that an upload
    // started while it is still held.
    int calls = 0;
    QString lastPath;
    void open() { emit opened(); }
signals:
    void opened();
};

// Records the call, then suspends until Gate::open emits opened; only then does it throw an
// ImageUploadException for a refusal, a std::runtime_error for a failure, or return the answer.
QCoro::Task<QString> gatedUpload(QPointer<Gate> gate, QString path)
{
    gate->calls++;
    gate->lastPath = path;
    co_await qCoro(gate.data(), &Gate::opened);
    if (!gate->refusal.isEmpty())
        throw ImageUploadException(gate->refusal);
    if (!gate->failure.isEmpty())
        throw std::runtime_error(gate->failure.toStdString());
    co_return gate->answer;
}

// Opens a profile dialog in its own window with a FakePicker and an upload routed through the
// Gate, and keeps the dialog and its outcome for the test to drive.
struct Fixture {
    explicit Fixture(QString name = QStringLiteral("mina"), std::optional<QString> photo = std::nullopt)
    {
        picker = std::make_shared<FakePicker>();
        ProfileEditDialog::Props props;
        props.playerName = name;
        props.photoUrl = photo;
        props.picker = picker;
        QPointer<Gate> g(&gate);
        // The upload callback captures a QPointer to the gate rather than the Fixture, so each
        // upload the dialog starts runs gatedUpload against this fixture's gate.
        props.onUpload = [g](QString path) { return gatedUpload(g, path); };
        // start runs the dialog's coroutine and returns its outcome: done turns true when the
        // dialog closes, and value is empty when it closes by cancelling or by a tap outside.
        outcome = start(showProfileEditDialog(&window, props));
        // The short wait lets the event loop run so the dialog is shown and parented to the window
        // before findChild looks for it.
        QTest::qWait(20);
        dialog = window.findChild<ProfileEditDialog*>();
    }
    // Closes every route still open on the window, so a test that leaves the dialog up does not
    // leave it to the window's destruction.
    ~Fixture() { ModalRouteStack::of(&window)->dismissAll(); }
    // Sets the text directly instead of sending keys, so it goes through the field as one
    // insertion, not as the keystrokes nameFieldLimit sends.
    void setName(const QString& text) { dialog->nameField()->lineEdit()->setText(text); }

    HostWindow window{QSize(800, 700)};
    Gate gate;
    std::shared_ptr<FakePicker> picker;
    ProfileEditDialog* dialog = nullptr;
    std::shared_ptr<Outcome<ProfileEditResult>> outcome;
};

} // namespace

class TestProfileEdit : public QObject {
    Q_OBJECT
private slots:
    // The photo provider ignores its arguments and returns a fixed 88 by 88 image at once, so
    // whether a picture is shown depends only on the dialog holding a photo url.
    void initTestCase()
    {
        setLanguage("en");
        AvatarView::setPhotoProvider([](const QString&, QObject*, std::function<void()>) {
            QImage photo(88, 88, QImage::Format_ARGB32);
            photo.fill(QColor(200, 120, 60));
            return photo;
        });
        // The temporary directory must exist because the upload tests write their crop files into
        // it.
        QVERIFY(m_dir.isValid());
    }

    // Each row gives the text typed, whether Save closes the dialog, and the name it returns:
    // blank text is refused like empty text, outer spaces are trimmed, and markup is saved
    // unchanged.
    void nickname_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("saved");
        QTest::newRow("spaces only refused") << "    " << false << "";
        QTest::newRow("empty refused") << "" << false << "";
        QTest::newRow("trimmed") << "  Mina K  " << true << "Mina K";
        QTest::newRow("markup kept as text") << "<b>x</b>" << true << "<b>x</b>";
    }
    void nickname()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        QFETCH(QString, saved);
        Fixture f;
        f.setName(typed);
        QTest::mouseClick(f.dialog->saveButton(), Qt::LeftButton);
        // Gives Save's handling one turn of the event loop before the outcome is read.
        QTest::qWait(10);
        QCOMPARE(f.outcome->done, closes);
        if (closes) {
            QCOMPARE(f.outcome->value->name, saved);
            QVERIFY(!f.outcome->value->removePhoto);
        } else {
            QCOMPARE(f.dialog->error(), std::optional<QString>(QStringLiteral("Please enter a nickname.")));
        }
    }

    // The nickname holds 18 characters as people see them, typed one key at a time or
    // pasted at once; the counter counts the same way.
    void nameFieldLimit_data()
    {
        // Every row's character is one character as people see it, but its length in UTF-16 units
        // differs by row, so both the text and the counter must count clusters, not units.
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("counter");
        QTest::newRow("latin letter") << "a"
                                      << "18/18";
        QTest::newRow("emoji, a surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80") << "18/18";
        QTest::newRow("family emoji of joined people")
            << QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7")
            << "18/18";
        QTest::newRow("letter with two combining marks") << QString::fromUtf8("e\xCC\x81\xCC\xA3") << "18/18";
        QTest::newRow("Hangul syllable from jamo")
            << QString::fromUtf8("\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB") << "18/18";
        QTest::newRow("flag") << QString::fromUtf8("\xF0\x9F\x87\xB0\xF0\x9F\x87\xB7") << "18/18";
    }
    void nameFieldLimit()
    {
        QFETCH(QString, character);
        QFETCH(QString, counter);
        Fixture f;
        QLineEdit* edit = f.dialog->nameField()->lineEdit();
        edit->clear();
        edit->setFocus();
        // Twenty presses, each carrying the whole character as its text, two more than the cap;
        // the last two must be refused whole.
        for (int i = 0; i < 20; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
            QApplication::sendEvent(edit, &press);
        }
        // Exactly 18 copies means no press left part of a cluster behind, such as half a surrogate
        // pair or a mark without its letter.
        QCOMPARE(edit->text(), character.repeated(18));
        QCOMPARE(f.dialog->findChild<QLabel*>(QStringLiteral("NicknameCounter"))->text(), counter);
        // A paste into the empty field keeps its first 18 characters whole.
        edit->clear();
        // Twenty-five copies pasted into an empty field keep the first 18 whole.
        edit->insert(character.repeated(25));
        QCOMPARE(edit->text(), character.repeated(18));
        // A paste into the full field is refused whole, the cursor stays where it was.
        edit->setCursorPosition(int(character.size()) * 5);
        edit->insert(QStringLiteral("xy"));
        QCOMPARE(edit->text(), character.repeated(18));
        QCOMPARE(edit->cursorPosition(), int(character.size()) * 5);
        // Deleting one makes room for one more.
        edit->setSelection(int(character.size()) * 17, int(character.size()));
        edit->del();
        edit->insert(QStringLiteral("z"));
        QCOMPARE(edit->text(), character.repeated(17) + QStringLiteral("z"));
    }

    // The picture is removed only after the confirm dialog agrees; the avatar then falls back to
    // the name's initial, and saving returns removePhoto with no photo url.
    void removeThenSave()
    {
        Fixture f(QStringLiteral("mina"), QStringLiteral("https://img.example/old.jpg"));
        QVERIFY(f.dialog->pictureShown());
        QVERIFY(f.dialog->removeButton()->isVisible());
        QTest::mouseClick(f.dialog->removeButton(), Qt::LeftButton);
        // QTRY is used because the confirm dialog opens on a later turn of the event loop.
        QTRY_VERIFY(f.window.findChild<ConfirmDialog*>());
        QTest::mouseClick(f.window.findChild<ConfirmDialog*>()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.dialog->pictureShown());
        QVERIFY(f.dialog->removeButton()->isHidden());
        QCOMPARE(f.dialog->avatar()->shownInitial(), QStringLiteral("m")); // as written, not upper-cased
        QTest::mouseClick(f.dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.outcome->done);
        QVERIFY(f.outcome->value->removePhoto);
        QCOMPARE(f.outcome->value->photoUrl, std::nullopt);
    }

    // Cancelling the confirm dialog keeps the picture, and cancelling the editor ends the outcome
    // with no value, so nothing is saved.
    void removeDeclinedOrCancelled()
    {
        Fixture f(QStringLiteral("mina"), QStringLiteral("https://img.example/old.jpg"));
        QTest::mouseClick(f.dialog->removeButton(), Qt::LeftButton);
        QTRY_VERIFY(f.window.findChild<ConfirmDialog*>());
        QTest::mouseClick(f.window.findChild<ConfirmDialog*>()->cancelButton(), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(f.dialog->pictureShown());
        QTest::mouseClick(f.dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(f.outcome->done);
        QVERIFY(!f.outcome->value.has_value());
    }

    void choiceOrCropCancelledChangesNothing_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("no file chosen") << false;
        QTest::newRow("crop cancelled") << true;
    }
    // Without a file the picker returns nothing; with one, the crop returns nothing. Either way
    // the gate sees no call, the dialog is not busy, and the old url and an empty error remain.
    void choiceOrCropCancelledChangesNothing()
    {
        QFETCH(bool, chosen);
        Fixture f(QStringLiteral("mina"), QStringLiteral("https://img.example/old.jpg"));
        if (!chosen)
            f.picker->chosen.reset();
        f.picker->cropped.reset();
        QTest::mouseClick(f.dialog->changeButton(), Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(f.gate.calls, 0);
        QVERIFY(!f.dialog->uploading());
        QCOMPARE(f.dialog->photoUrl(), std::optional<QString>(QStringLiteral("https://img.example/old.jpg")));
        QCOMPARE(f.dialog->error(), std::nullopt);
    }

    // A refusal and a failure end the same way: the old photo stays and the error reads "Failed to
    // upload image." with the reason in brackets; only a clean upload replaces the url.
    void uploadOutcomes_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("error");
        QTest::newRow("uploaded") << ""
                                  << ""
                                  << "https://img.example/new.jpg"
                                  << "";
        QTest::newRow("refused") << "too big"
                                 << ""
                                 << "https://img.example/old.jpg"
                                 << "Failed to upload image. (too big)";
        QTest::newRow("timed out") << ""
                                   << "no answer within 30 s"
                                   << "https://img.example/old.jpg"
                                   << "Failed to upload image. (no answer within 30 s)";
    }
    void uploadOutcomes()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, failure);
        QFETCH(QString, photo);
        QFETCH(QString, error);
        Fixture f(QStringLiteral("mina"), QStringLiteral("https://img.example/old.jpg"));
        const QString cropped = m_dir.filePath("crop.jpg");
        // The temporary QFile creates an empty file and closes it when it goes out of scope, so
        // the test can later check that the dialog deletes the cropped file.
        QFile(cropped).open(QIODevice::WriteOnly);
        f.picker->cropped = cropped;
        f.gate.refusal = refusal;
        f.gate.failure = failure;
        QTest::mouseClick(f.dialog->changeButton(), Qt::LeftButton);
        // Upload starts only after the pick and crop steps resume, so QTRY waits for the busy
        // state; the gate then holds it there for the checks below.
        QTRY_VERIFY(f.dialog->uploading());
        // Busy: every control is off, Save and the avatar do nothing.
        QVERIFY(!f.dialog->changeButton()->isEnabled());
        QVERIFY(!f.dialog->removeButton()->isEnabled());
        QVERIFY(!f.dialog->cancelButton()->isEnabled());
        QVERIFY(!f.dialog->saveButton()->isEnabled());
        // save() is called directly and the avatar is clicked, going around the disabled buttons;
        // the outcome must stay open and the picker must not be asked again.
        f.dialog->save();
        QTest::mouseClick(f.dialog->avatar(), Qt::LeftButton);
        QTest::qWait(10);
        QVERIFY(!f.outcome->done);
        QCOMPARE(f.picker->picks, 1);
        savePng(&f.window, "social", "profile_uploading_en");
        // Releases gatedUpload, which now returns the answer or throws according to this row's
        // refusal and failure.
        f.gate.open();
        QTRY_VERIFY(!f.dialog->uploading());
        QCOMPARE(f.dialog->photoUrl(), std::optional<QString>(photo));
        QCOMPARE(f.dialog->error().value_or(QString()), error);
        // The cropped file is not left behind.
        QVERIFY(!QFile::exists(cropped));
        if (!error.isEmpty())
            savePng(&f.window, "social", "profile_upload_failed_en");
    }

    // A throwing crop reports its message in the same bracketed form as an upload failure and
    // leaves the dialog not busy.
    void cropFailureShowsItsDescription()
    {
        Fixture f;
        f.picker->cropThrows = true;
        QTest::mouseClick(f.dialog->changeButton(), Qt::LeftButton);
        QTRY_VERIFY(f.dialog->error().has_value());
        QCOMPARE(*f.dialog->error(),
                 QStringLiteral("Failed to upload image. (cannot read the picture: bad data)"));
        QVERIFY(!f.dialog->uploading());
    }

    void dialogGoneDuringUploadDropsTheResult()
    {
        // The Fixture is kept on the heap so the gate outlives the dialog; the gate is then opened
        // after the dialog has closed.
        auto f = std::make_unique<Fixture>();
        f->picker->cropped = m_dir.filePath("crop2.jpg");
        QTest::mouseClick(f->dialog->changeButton(), Qt::LeftButton);
        QTRY_VERIFY(f->dialog->uploading());
        // A tap outside closes it at any time.
        clickAt(&f->window, QPoint(5, 5));
        QTRY_VERIFY(f->outcome->done);
        QVERIFY(!f->outcome->value.has_value());
        QTest::qWait(20);
        // Opening the gate lets gatedUpload return its answer to an upload whose dialog is already
        // gone; the test expects no crash.
        f->gate.open(); // resumes the upload with its dialog gone; nothing breaks
        QTest::qWait(20);
    }

    // Worked numbers: for 1000 by 600 the side is min(1000, 600) = 600, centred at x = (1000 -
    // 600) / 2 = 200; at zoom 2 the side halves to 300, giving x = 350 and y = (600 - 300) / 2 =
    // 150.
    void cropRule_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("landscape centred")
            << QSize(1000, 600) << 1.0 << QPointF() << QRectF(200, 0, 600, 600);
        QTest::newRow("portrait centred") << QSize(400, 800) << 1.0 << QPointF() << QRectF(0, 200, 400, 400);
        QTest::newRow("zoom 2 centred") << QSize(1000, 600) << 2.0 << QPointF() << QRectF(350, 150, 300, 300);
        // 600 image px over a 280 px view: 300 px of pan is past the left edge, kept inside.
        QTest::newRow("pan right clamped")
            << QSize(1000, 600) << 1.0 << QPointF(1000, 50) << QRectF(0, 0, 600, 600);
        QTest::newRow("zoom below 1 counts as 1")
            << QSize(500, 500) << 0.5 << QPointF() << QRectF(0, 0, 500, 500);
    }
    void cropRule()
    {
        QFETCH(QSize, image);
        QFETCH(double, zoom);
        QFETCH(QPointF, pan);
        QFETCH(QRectF, expected);
        const QRectF got = squareCropRect(image, 280, zoom, pan);
        // Only x, y and width are compared, within 1e-6; on failure the message prints the
        // rectangle actually returned.
        QVERIFY2(qAbs(got.x() - expected.x()) < 1e-6 && qAbs(got.y() - expected.y()) < 1e-6 &&
                     qAbs(got.width() - expected.width()) < 1e-6,
                 qPrintable(QString("%1,%2 %3").arg(got.x()).arg(got.y()).arg(got.width())));
    }

    // The 1600 by 1000 image gives a 1000 px square, scaled down to 512 and saved as JPEG; the 200
    // by 300 image gives a 200 px square, which stays 200.
    void cropOutputIsJpegAtMost512()
    {
        QImage big(1600, 1000, QImage::Format_ARGB32);
        big.fill(QColor(10, 200, 30));
        const QString path =
            saveJpegToTemporaryFile(renderSquareCrop(big, squareCropRect(big.size(), 280, 1, {})));
        QImageReader reader(path);
        // QImageReader reports the format it detects in the file, so this checks the bytes
        // written, not just a file name.
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(512, 512));
        QFile::remove(path);
        QImage small(200, 300, QImage::Format_RGB32);
        small.fill(Qt::blue);
        const QImage out = renderSquareCrop(small, squareCropRect(small.size(), 280, 1, {}));
        QCOMPARE(out.size(), QSize(200, 200)); // never scaled up
    }

    void realUploadFromTheDialog()
    {
        // Starts a local Socket.IO peer from a Node script that parses multipart uploads; send
        // tells it to answer the profile upload path with status 200 and a JSON body carrying the
        // new url.
        SocketIoPeerProcess peer(QStringLiteral(VENDRAL_PEER_DIR "/upload_peer.js"));
        QVERIFY(peer.start());
        peer.send({{"cmd", "answer"},
                   {"path", "/img/upload/profile"},
                   {"status", 200},
                   {"body", QJsonObject{{"url", "https://img.example/u/7.jpg"}}}});
        QImage picture(900, 600, QImage::Format_RGB32);
        picture.fill(QColor(90, 60, 200));
        // A 900 by 600 picture cropped centred gives a 600 px square, scaled to 512 and written as
        // a real JPEG for the upload.
        const QString cropped =
            saveJpegToTemporaryFile(renderSquareCrop(picture, squareCropRect(picture.size(), 280, 1, {})));

        HostWindow window(QSize(800, 700));
        auto picker = std::make_shared<FakePicker>();
        picker->cropped = cropped;
        auto service = std::make_shared<ImageUploadService>();
        const QUrl url(peer.url() + "/img/upload/profile");
        ProfileEditDialog::Props props;
        props.playerName = QStringLiteral("Mina");
        props.picker = picker;
        // Here onUpload calls the real ImageUploadService with the peer's url and the user id
        // instead of the gate, so the whole path from the dialog to the network runs.
        props.onUpload = [service, url](QString path) { return service->upload(url, path, "user-7", 30000); };
        auto outcome = start(showProfileEditDialog(&window, props));
        QTRY_VERIFY(window.findChild<ProfileEditDialog*>());
        auto* dialog = window.findChild<ProfileEditDialog*>();
        QTest::mouseClick(dialog->changeButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->photoUrl(),
                     std::optional<QString>(QStringLiteral("https://img.example/u/7.jpg")));
        // waitFor returns the peer's report of the parsed upload; it should carry the userId form
        // field and one file part sent as image/jpeg with more than 100 bytes.
        const auto upload = peer.waitFor("upload");
        QVERIFY(upload);
        QCOMPARE(upload->value("fields").toObject().value("userId").toString(), QStringLiteral("user-7"));
        const QJsonObject part = upload->value("files").toArray().at(0).toObject();
        QCOMPARE(part.value("mimeType").toString(), QStringLiteral("image/jpeg"));
        QVERIFY(part.value("size").toInt() > 100);
        // The real upload path also deletes the cropped file once the upload is done.
        QVERIFY(!QFile::exists(cropped));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value->photoUrl,
                 std::optional<QString>(QStringLiteral("https://img.example/u/7.jpg")));
        peer.stop();
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << "en";
        QTest::newRow("ko") << "ko";
    }
    // The blocked save shows its reason whole under a dialog whose parts are all drawn; the crop
    // view shows the chosen picture in its frame.
    void pictures()
    {
        QFETCH(QString, lang);
        setLanguage(lang);
        {
            Fixture f(QStringLiteral("mina"), QStringLiteral("https://img.example/old.jpg"));
            // An empty name plus a direct save() puts the nickname error on screen before the
            // picture is saved and checked.
            f.setName(QStringLiteral(""));
            f.dialog->save();
            QTest::qWait(30);
            savePng(&f.window, "social", "profile_edit_" + lang);
            QVERIFY(f.dialog->error());
            ProfileEditDialog* d = f.dialog;
            const QString failed = picture_checks::failures(
                "profile_edit_" + lang,
                picture_checks::outsideTheWindow(&f.window) + picture_checks::outsideThePanel(d) +
                    picture_checks::cutTexts(d) +
                    picture_checks::missingTexts(d, {*d->error(), d->changeButton()->text(),
                                                     d->removeButton()->text(), d->cancelButton()->text(),
                                                     d->saveButton()->text()}) +
                    picture_checks::blankWidgets(&f.window, {d->avatar(), d->nameField()}));
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        }
        {
            HostWindow window(QSize(800, 700));
            QImage picture(600, 400, QImage::Format_RGB32);
            picture.fill(QColor(60, 140, 90));
            // The crop dialog is shown on its own as a modal route, so it can be drawn and checked
            // apart from the editor.
            auto* crop = new ImageCropDialog(picture, QStringLiteral("Edit Profile"));
            auto task = showModalRoute<QRectF>(&window, static_cast<QWidget*>(crop));
            QTest::qWait(20);
            savePng(&window, "social", "crop_" + lang);
            // The view of the picture is the square child of the crop view's own side.
            QWidget* viewport = nullptr;
            const QSize side(ImageCropDialog::kViewportSide, ImageCropDialog::kViewportSide);
            // The viewport is found by its size alone; if several children had that exact square
            // size, the last one found would be used.
            for (QWidget* w : crop->findChildren<QWidget*>()) {
                if (w->size() == side)
                    viewport = w;
            }
            QVERIFY(viewport);
            const QString failed = picture_checks::failures(
                "crop_" + lang, picture_checks::outsideTheWindow(&window) +
                                    picture_checks::outsideThePanel(crop) + picture_checks::cutTexts(crop) +
                                    picture_checks::missingTexts(
                                        crop, {crop->doneButton()->text(), crop->cancelButton()->text()}) +
                                    picture_checks::mainColourIsNot(&window, viewport, QColor(60, 140, 90)));
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            // Closes the crop route before the window goes out of scope; its task is never
            // awaited.
            ModalRouteStack::of(&window)->dismissAll();
            QTest::qWait(10);
        }
        // Puts the language back to English after the Korean row, so tests that read English texts
        // are unaffected.
        setLanguage("en");
    }

private:
    // Holds the crop files written by the upload tests and is deleted along with the test object.
    QTemporaryDir m_dir;
};

// Creates the QApplication the widgets need and runs the private slots in the order they are
// declared, each _data slot feeding the slot with the same base name.
QTEST_MAIN(TestProfileEdit)
#include "tst_profile_edit.moc"
