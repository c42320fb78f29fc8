// The notes inbox, the compose dialog and the note-received notice: what each shows,
// what its buttons ask for, the send that keeps the text when nothing could be sent,
// and what a change of the lists makes again and what it keeps.

#include "models/social_text.h"
#include "support/picture_checks.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/social/note_compose_dialog.h"
#include "widgets/social/note_notice.h"
#include "widgets/social/notes_inbox_sheet.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_person_row.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using namespace widgets_test;

namespace {

QDateTime localTime(int month, int day, int hour, int minute)
{
    // Builds a local-time stamp in a fixed year, so the text a row shows is known: (1, 3, 9, 5) is
    // written 01/03 09:05.
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::LocalTime);
}

NotePtr note(int id, const QString& from, bool read, const QString& body = QStringLiteral("hello"))
{
    // A received note from a sender name, with the optional field left empty and always stamped
    // 01/03 09:05; the id is what the mark-read and delete callbacks report back.
    return std::make_shared<const Note>(Note{id, from, std::nullopt, body, read, localTime(1, 3, 9, 5)});
}

SentNotePtr sentNote(const QString& to, bool read)
{
    // A sent note to a recipient name with a fixed body, stamped 12/31 23:59; read decides which
    // badge the sent tab shows for it.
    return std::make_shared<const SentNote>(
        SentNote{to, std::nullopt, QStringLiteral("see you"), read, localTime(12, 31, 23, 59)});
}

FriendProfilePtr profile(const QString& id, const QString& name, bool online = false)
{
    // A friend profile with the optional field empty; online defaults to false.
    return std::make_shared<const FriendProfile>(FriendProfile{id, name, std::nullopt, online});
}

// What the callbacks were asked to do.
struct Calls {
    // Every sheet callback appends to or counts in these fields, so a test can check both which
    // ids were asked for and how often.
    QList<int> markRead;
    int markAll = 0;
    QList<int> deleted;
    int refresh = 0;
    QList<QPair<QString, QString>> sent;
    // When false, onSend reports failure and records nothing, standing for a session that does not
    // take the note.
    bool sessionTakes = true;
};

NotesInboxSheet::Callbacks callbacksInto(Calls& calls)
{
    // Each lambda captures calls by reference, so the Calls object must outlive any sheet holding
    // these callbacks.
    NotesInboxSheet::Callbacks cb;
    cb.onRefresh = [&calls] { ++calls.refresh; };
    cb.onMarkRead = [&calls](int id) { calls.markRead << id; };
    cb.onMarkAllRead = [&calls] { ++calls.markAll; };
    cb.onDelete = [&calls](int id) { calls.deleted << id; };
    // onSend returns whether the note was taken; only a taken note is appended to sent.
    cb.onSend = [&calls](const QString& to, const QString& body) {
        if (!calls.sessionTakes)
            return false;
        calls.sent << qMakePair(to, body);
        return true;
    };
    return cb;
}

template <class W> W* child(QWidget* root, const QString& name)
{
    // Finds a descendant of the given type and object name, or nullptr when there is none.
    return root->findChild<W*>(name);
}

// The received notes' rows by sender.
QHash<QString, QPointer<SocialPersonRow>> rowsByName(QWidget* sheet)
{
    // Keys each received-note row by the text of its name label; QPointer lets a test tell a row
    // that was deleted from one that stayed. Two rows with the same sender would collapse into one
    // entry, so the tests give each note its own name.
    QHash<QString, QPointer<SocialPersonRow>> out;
    for (SocialPersonRow* row : sheet->findChildren<SocialPersonRow*>("noteRow"))
        out.insert(row->findChild<ElidedLabel*>("noteName")->text(), row);
    return out;
}

QString shownNotice(QWidget* window)
{
    // Text of the notice the window's snack-bar host shows now, or an empty string when nothing is
    // showing.
    SnackBarNotice* n = SnackBarHost::of(window)->current();
    return n ? n->message() : QString();
}

// The compose dialog opened from a test over a host window.
struct ComposeFixture {
    // Opens the compose dialog over the fixture's own host window, with a sender that mirrors
    // Calls::onSend through takes and sent. It then waits briefly and keeps the dialog it finds,
    // or nullptr when the flow ended without one.
    ComposeFixture(QList<FriendProfilePtr> friends, std::optional<QString> me,
                   FriendProfilePtr preselected = {})
    {
        // The sender captures this, so the fixture must stay where it is, neither copied nor
        // moved, while the dialog may still call it.
        NoteSender sender = [this](const QString& to, const QString& body) {
            if (!takes)
                return false;
            sent << qMakePair(to, body);
            return true;
        };
        // start runs the dialog flow and returns an outcome to poll: done says whether it finished
        // and value what it finished with.
        outcome = start(showNoteComposeDialog(&window, friends, me, sender, preselected));
        // The short wait gives the dialog time to appear before the lookup below.
        QTest::qWait(20);
        dialog = window.findChild<NoteComposeDialog*>();
    }
    // Dismissing every route on destruction keeps a dialog from outliving its window into the next
    // test.
    ~ComposeFixture() { ModalRouteStack::of(&window)->dismissAll(); }
    // Replaces the whole body in one step, as a paste would, rather than through key events.
    void type(const QString& text) { dialog->bodyField()->setPlainText(text); }

    // Members are initialised in declaration order before the constructor body runs, so window,
    // takes and sent exist when the sender and the dialog use them.
    HostWindow window{QSize(800, 700)};
    bool takes = true;
    QList<QPair<QString, QString>> sent;
    NoteComposeDialog* dialog = nullptr;
    std::shared_ptr<Outcome<NoteDraft>> outcome;
};

} // namespace

class TestNotesInbox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // English texts, instant animations and a photo provider that returns an empty image at
        // once keep every test deterministic, with no wait on animations or avatar pictures.
        setLanguage("en");
        AnimationDriver::instance().setInstant(true);
        AvatarView::setPhotoProvider(
            [](const QString&, QObject*, std::function<void()>) { return QImage(); });
    }
    void cleanup()
    {
        // Restores English and closes every open route on each top-level window, so a failed test
        // leaves no dialog or sheet behind for the next one.
        setLanguage("en");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* stack = ModalRouteStack::of(w))
                stack->dismissAll();
    }

    // --- The rules -------------------------------------------------------------

    void markAllReadRule_data()
    {
        // Tab 0 is received and tab 1 is sent. The button shows only on the received tab with at
        // least one unread note, so an all-read list or an empty list hides it, and the sent tab
        // hides it even when a received note is unread.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QList<bool>>("readStates");
        QTest::addColumn<bool>("shown");
        QTest::newRow("received, one unread") << 0 << QList<bool>{true, false} << true;
        QTest::newRow("received, all read") << 0 << QList<bool>{true, true} << false;
        QTest::newRow("received, no notes") << 0 << QList<bool>{} << false;
        QTest::newRow("sent tab, unread received") << 1 << QList<bool>{false} << false;
    }
    void markAllReadRule()
    {
        QFETCH(int, tab);
        QFETCH(QList<bool>, readStates);
        QFETCH(bool, shown);
        QList<NotePtr> notes;
        for (int i = 0; i < readStates.size(); ++i)
            notes << note(i + 1, "A", readStates[i]);
        // The free rule and the sheet are checked against the same row, so the sheet must have a
        // markAllRead button exactly when the rule says so.
        QCOMPARE(notesMarkAllReadVisible(tab, notes), shown);
        Calls calls;
        // The data holds received notes, sent notes, friends and the user's own id, here with no
        // sent notes, no friends and no own id.
        NotesInboxSheet sheet({notes, {}, {}, std::nullopt}, callbacksInto(calls));
        sheet.setSelectedTab(tab);
        QCOMPARE(sheet.findChild<SocialIconButton*>("markAllRead") != nullptr, shown);
    }

    void candidates_data()
    {
        // Candidates are the friends in list order minus the user's own id; with no own id none
        // are dropped, and a list holding only the user gives none.
        QTest::addColumn<QStringList>("friendIds");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QStringList>("candidates");
        QTest::newRow("own id dropped") << QStringList{"u1", "me", "u2"} << "me" << QStringList{"u1", "u2"};
        QTest::newRow("no own id: all") << QStringList{"u1", "me"} << "" << QStringList{"u1", "me"};
        QTest::newRow("only self") << QStringList{"me"} << "me" << QStringList{};
    }
    void candidates()
    {
        QFETCH(QStringList, friendIds);
        QFETCH(QString, me);
        QFETCH(QStringList, candidates);
        QList<FriendProfilePtr> friends;
        for (const QString& id : friendIds)
            friends << profile(id, id.toUpper());
        QStringList got;
        for (const auto& f :
             noteCandidates(friends, me.isEmpty() ? std::nullopt : std::optional<QString>(me)))
            got << f->userId;
        QCOMPARE(got, candidates);
    }

    // --- The inbox ---------------------------------------------------------------

    void rowsAskForWhatTheyShow()
    {
        Calls calls;
        // Note 7 is read and note 8 unread, in that order, so rows[0] is the read row.
        NotesInboxSheet sheet(
            {{note(7, "Read one", true), note(8, "Unread one", false)}, {}, {}, std::nullopt},
            callbacksInto(calls));
        sheet.resize(500, 600);
        sheet.show();
        const auto rows = sheet.findChildren<SocialPersonRow*>("noteRow");
        QCOMPARE(rows.size(), 2);
        // Only the unread row is tappable; clicking the read one asks for nothing, which is why
        // markRead ends up holding only 8.
        QVERIFY(!rows[0]->tappable());
        QVERIFY(rows[1]->tappable());
        QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(60, 20));
        QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(60, 20));
        QCOMPARE(calls.markRead, QList<int>{8});
        // The row changes nothing itself: tapping again asks again.
        QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(60, 20));
        QCOMPARE(calls.markRead, (QList<int>{8, 8}));
        // Delete acts at once, no confirmation.
        QTest::mouseClick(rows[0]->findChild<SocialIconButton*>("deleteNote"), Qt::LeftButton);
        QCOMPARE(calls.deleted, QList<int>{7});
        // markAllRead exists because note 8 is unread; each header button reports exactly once.
        QTest::mouseClick(sheet.findChild<SocialIconButton*>("markAllRead"), Qt::LeftButton);
        QTest::mouseClick(sheet.findChild<SocialIconButton*>("refresh"), Qt::LeftButton);
        QCOMPARE(calls.markAll, 1);
        QCOMPARE(calls.refresh, 1);
        // Times are written month/day hour:minute.
        QCOMPARE(rows[0]->findChild<ElidedLabel*>("noteTime")->text(), QString("01/03 09:05"));
    }

    void sentTabHasNoDeleteAndBadges()
    {
        Calls calls;
        // The received list holds an unread note, yet on the sent tab neither delete nor
        // mark-all-read exists. One read and one unread sent note give one badge of each kind.
        NotesInboxSheet sheet({{note(1, "A", false)}, {sentNote("Bo", true), sentNote("Cy", false)}, {}, {}},
                              callbacksInto(calls));
        sheet.setSelectedTab(NotesInboxSheet::Sent);
        QCOMPARE(sheet.findChildren<SocialPersonRow*>("sentNoteRow").size(), 2);
        QVERIFY(!sheet.findChild<SocialIconButton*>("deleteNote"));
        QVERIFY(!sheet.findChild<SocialIconButton*>("markAllRead"));
        QVERIFY(sheet.findChild<QWidget*>("readBadge"));
        QVERIFY(sheet.findChild<QWidget*>("unreadBadge"));
        // sentNote stamps December 31, 23:59, which checks two-digit month and day and the last
        // minute of the day.
        QCOMPARE(sheet.findChild<ElidedLabel*>("noteTime")->text(), QString("12/31 23:59"));
    }

    void emptyTexts_data()
    {
        // Each tab has its own empty text; the sheet below is built from default data with no
        // notes at all.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("text");
        QTest::newRow("received") << 0 << "No notes yet.";
        QTest::newRow("sent") << 1 << "No sent notes yet.";
    }
    void emptyTexts()
    {
        QFETCH(int, tab);
        QFETCH(QString, text);
        Calls calls;
        NotesInboxSheet sheet({}, callbacksInto(calls));
        sheet.setSelectedTab(tab);
        QCOMPARE(sheet.findChild<ElidedLabel*>("emptyText")->text(), text);
    }

    void chosenTabSurvivesNewLists()
    {
        Calls calls;
        NotesInboxSheet sheet({{note(1, "A", false)}, {}, {}, {}}, callbacksInto(calls));
        sheet.resize(500, 600);
        sheet.show();
        // With the sheet 500 wide, x=400 falls in the right-hand part of the tab bar, which the
        // next check expects to be the sent tab; QTRY allows for the switch landing later.
        QTest::mouseClick(sheet.findChild<QWidget*>("inboxTabs"), Qt::LeftButton, {}, QPoint(400, 20));
        QTRY_COMPARE(sheet.selectedTab(), int(NotesInboxSheet::Sent));
        // New lists must keep the sent tab chosen and build its rows from the new sent list, one
        // row here.
        sheet.setData({{note(1, "A", false), note(2, "B", false)}, {sentNote("Bo", false)}, {}, {}});
        QCOMPARE(sheet.selectedTab(), int(NotesInboxSheet::Sent));
        QCOMPARE(sheet.findChildren<SocialPersonRow*>("sentNoteRow").size(), 1);
    }

    void namesAndBodiesArePlainText()
    {
        Calls calls;
        // Read as rich text this would show bold text and an image; both labels must show every
        // character as typed.
        const QString markup = QStringLiteral("<b>Bold</b> <img src='file:///etc/passwd'>");
        NotesInboxSheet sheet({{note(1, markup, false, markup)}, {}, {}, {}}, callbacksInto(calls));
        QCOMPARE(sheet.findChild<ElidedLabel*>("noteName")->text(), markup);
        QCOMPARE(sheet.findChild<ElidedLabel*>("noteBody")->text(), markup);
        // Every QLabel in the sheet must use plain-text format; a sheet with no QLabel passes too.
        QVERIFY(sheet.findChildren<QLabel*>().size() == 0 ||
                std::all_of(sheet.findChildren<QLabel*>().cbegin(), sheet.findChildren<QLabel*>().cend(),
                            [](QLabel* l) { return l->textFormat() == Qt::PlainText; }));
    }

    // A note as a hostile server sends it, a megabyte in one word, read the way the session
    // reads it: the row shows the kept body, wrapped within its width, and building and
    // laying out the sheet costs what is kept (the bound leaves ten times what it takes).
    void megabyteNoteShowsItsKeptBody()
    {
        // Note::fromMap reads the JSON as the session does, so the 1 << 20 character body is
        // expected to come out no longer than kNoteBodyMaxChars before any widget sees it.
        const NotePtr sent = Note::fromMap(
            QJsonObject{{"id", 1}, {"fromName", "Mina"}, {"body", QString(1 << 20, QChar('w'))}});
        HostWindow window(QSize(760, 820));
        QElapsedTimer timer;
        timer.start();
        // The sheet is built with no callbacks and handed to showBottomSheet, which shows it over
        // the window.
        auto* sheet = new NotesInboxSheet({{sent}, {}, {}, QString("me")}, {});
        auto outcome = start(showBottomSheet<bool>(&window, sheet));
        QTest::qWait(50);
        window.grab();
        // The timer spans building, showing and one full grab, so both layout and painting of the
        // body count toward the 5 second bound.
        const qint64 ms = timer.elapsed();
        QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));
        auto* body = sheet->findChild<ElidedLabel*>("noteBody");
        QVERIFY(body);
        QVERIFY(body->text().size() <= kNoteBodyMaxChars);
        QVERIFY(body->width() <= sheet->width());
        const QFontMetricsF metrics(body->textFont());
        const QStringList lines = body->visibleLines();
        // More than ten lines shows that the single word was broken across lines rather than
        // elided.
        QVERIFY(lines.size() > 10);
        // Each line must fit the label's width, with one pixel allowed for rounding, and the lines
        // joined back must equal the text, so wrapping neither drops nor adds characters.
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= body->width() + 1, qPrintable(line));
        QCOMPARE(lines.join(QString()), body->text());
    }

    // A note and a sent note at the body's limit, in one word: on either tab the body is
    // wrapped whole within its row (every character shown, no line past the body's width,
    // clear of the delete button), the row holds it with its time and badge, and the next
    // note follows under the row.
    void noteAtItsLimitPicture_data()
    {
        // The same data is checked on each tab, chosen before the sheet is shown.
        QTest::addColumn<int>("tab");
        QTest::newRow("received") << int(NotesInboxSheet::Received);
        QTest::newRow("sent") << int(NotesInboxSheet::Sent);
    }
    void noteAtItsLimitPicture()
    {
        QFETCH(int, tab);
        const QString body(kNoteBodyMaxChars, QChar('w'));
        HostWindow window(QSize(760, 820));
        // On both tabs the first row holds a body at the limit and the second a short one; the
        // long sent note is unread, so the sent tab shows an unreadBadge on it.
        NotesInboxData data{{note(1, "Mina", false, body), note(2, "Jun", true, "gg!")},
                            {std::make_shared<const SentNote>(
                                 SentNote{"Mina", std::nullopt, body, false, localTime(1, 3, 9, 5)}),
                             sentNote("Jun", true)},
                            {},
                            QString("me")};
        auto* sheet = new NotesInboxSheet(data, {});
        sheet->setSelectedTab(tab);
        auto outcome = start(showBottomSheet<bool>(&window, sheet));
        // 300 ms lets the sheet finish showing and laying out before the picture and the geometry
        // are read.
        QTest::qWait(300);
        savePng(&window, "social", QStringLiteral("notes_inbox_long_word_%1").arg(QTest::currentDataTag()));
        const QString rowName = tab == NotesInboxSheet::Received ? "noteRow" : "sentNoteRow";
        const QList<SocialPersonRow*> rows = sheet->findChildren<SocialPersonRow*>(rowName);
        QCOMPARE(rows.size(), 2);
        SocialPersonRow* row = rows.at(0);
        // Maps a child's rectangle into row coordinates, so containment and order are all checked
        // in one frame.
        const auto inRow = [row](const QWidget* w) { return QRect(w->mapTo(row, QPoint(0, 0)), w->size()); };
        auto* shown = row->findChild<ElidedLabel*>("noteBody");
        QVERIFY(shown);
        QCOMPARE(shown->text(), body);
        const QStringList lines = shown->visibleLines();
        QVERIFY(lines.size() > 10);
        QCOMPARE(lines.join(QString()), body);
        const QFontMetricsF metrics(shown->textFont());
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= shown->width() + 1, qPrintable(line));
        QVERIFY(row->rect().contains(inRow(shown)));
        auto* time = row->findChild<QWidget*>("noteTime");
        QVERIFY(time && time->isVisible());
        QVERIFY(row->rect().contains(inRow(time)));
        if (tab == NotesInboxSheet::Received) {
            auto* bin = row->findChild<QWidget*>("deleteNote");
            QVERIFY(bin && bin->isVisible());
            QVERIFY(row->rect().contains(inRow(bin)));
            // The body must end left of the delete button, so the long word never runs under it.
            QVERIFY(inRow(shown).right() < inRow(bin).left());
        } else {
            auto* badge = row->findChild<QWidget*>("unreadBadge");
            QVERIFY(badge && badge->isVisible());
            QVERIFY(row->rect().contains(inRow(badge)));
            // On the sent tab the badge sits below the body, not beside it.
            QVERIFY(inRow(badge).top() > inRow(shown).bottom());
        }
        const QRect next(rows.at(1)->mapTo(sheet, QPoint(0, 0)), rows.at(1)->size());
        // The second row's top must not be above the first row's last pixel row, so the tall first
        // row does not overlap the next.
        QVERIFY(next.top() > row->mapTo(sheet, QPoint(0, row->height())).y() - 1);
    }

    void writeWithoutFriendsShowsTheNotice()
    {
        HostWindow window;
        Calls calls;
        // The only friend is the user's own id, so there are no candidates: the write button must
        // show the no-friends notice and open no dialog.
        auto* sheet =
            new NotesInboxSheet({{}, {}, {profile("me", "Me")}, QString("me")}, callbacksInto(calls));
        auto outcome = start(showBottomSheet<bool>(&window, sheet));
        QTest::qWait(20);
        QTest::mouseClick(sheet->findChild<QPushButton*>("writeNote"), Qt::LeftButton);
        QTRY_COMPARE(shownNotice(&window), QString("You have no friends to send a note to."));
        QVERIFY(!window.findChild<NoteComposeDialog*>());
    }

    // --- Composing ---------------------------------------------------------------

    void preselectionAndDropDown_data()
    {
        // A preselected candidate is fixed with no drop-down; with none, or with the user
        // preselected, a drop-down of candidates opens on the first one.
        QTest::addColumn<QString>("preselected"); // "" for none
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("dropDown");
        QTest::addColumn<QString>("recipient");
        QTest::newRow("a friend preselected") << "u2" << true << false << "u2";
        QTest::newRow("none: first candidate") << "" << true << true << "u1";
        QTest::newRow("self preselected: drop-down") << "me" << true << true << "u1";
    }
    void preselectionAndDropDown()
    {
        QFETCH(QString, preselected);
        QFETCH(bool, dialog);
        QFETCH(bool, dropDown);
        QFETCH(QString, recipient);
        const QList<FriendProfilePtr> friends{profile("me", "Me"), profile("u1", "Ana"), profile("u2", "Bo")};
        FriendProfilePtr pre;
        for (const auto& f : friends)
            if (f->userId == preselected)
                pre = f;
        ComposeFixture f(friends, QString("me"), pre);
        QCOMPARE(f.dialog != nullptr, dialog);
        // recipientBox is null when the recipient is fixed.
        QCOMPARE(f.dialog->recipientBox() != nullptr, dropDown);
        QCOMPARE(f.dialog->recipientId(), recipient);
        if (dropDown) {
            // Candidates leave out me, so u1 and u2 give a count of 2 and index 1 is u2.
            QCOMPARE(f.dialog->recipientBox()->count(), 2); // not the user
            f.dialog->setRecipientIndex(1);
            QCOMPARE(f.dialog->recipientId(), QString("u2"));
        }
    }

    void selfOnlyShowsTheNotice()
    {
        // Preselecting the user when no other friend exists finishes the flow at once with the
        // notice and never builds a dialog.
        ComposeFixture f({profile("me", "Me")}, QString("me"), profile("me", "Me"));
        QVERIFY(!f.dialog);
        QVERIFY(f.outcome->done);
        QCOMPARE(shownNotice(&f.window), QString("You have no friends to send a note to."));
    }

    void sendTrimsAndRefusesBlank_data()
    {
        // Whitespace-only or empty text keeps the dialog open and sends nothing; otherwise the
        // body is trimmed at both ends and markup goes out unchanged, e.g. '  hi there \n' is sent
        // as 'hi there'.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("body");
        QTest::newRow("blank stays open") << "  \n\t \n " << false << "";
        QTest::newRow("empty stays open") << "" << false << "";
        QTest::newRow("trimmed") << "  hi there \n" << true << "hi there";
        QTest::newRow("markup sent as typed") << "<i>x</i>" << true << "<i>x</i>";
    }
    void sendTrimsAndRefusesBlank()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(QString, body);
        // With no own id and one friend, the recipient is u1.
        ComposeFixture f({profile("u1", "Ana")}, std::nullopt);
        f.type(typed);
        QTest::mouseClick(f.dialog->sendButton(), Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(f.outcome->done, sent);
        QCOMPARE(f.sent.size(), sent ? 1 : 0);
        if (sent) {
            // The sender got the trimmed body, and the outcome carries the same body.
            QCOMPARE(f.sent[0], qMakePair(QString("u1"), body));
            QCOMPARE(f.outcome->value->body, body);
            QTRY_COMPARE(shownNotice(&f.window), QString("Note sent."));
        }
    }

    void notConnectedKeepsTheText()
    {
        ComposeFixture f({profile("u1", "Ana")}, std::nullopt);
        // With takes false the sender refuses the note, as when no session carries it.
        f.takes = false;
        f.type("Meet at eight");
        QTest::mouseClick(f.dialog->sendButton(), Qt::LeftButton);
        QTest::qWait(20);
        // A refused send keeps the dialog open with its text, sets an error and shows no success
        // notice.
        QVERIFY(!f.outcome->done);
        QCOMPARE(f.dialog->bodyField()->toPlainText(), QString("Meet at eight"));
        QVERIFY(f.dialog->error().has_value());
        QVERIFY(shownNotice(&f.window) != "Note sent.");
        savePng(&f.window, "social", "note_compose_not_sent_en");
        // Once the session takes it, the same text goes out.
        f.takes = true;
        QTest::mouseClick(f.dialog->sendButton(), Qt::LeftButton);
        // sent holds a single entry, so the refused attempt was never recorded and only the second
        // send went out.
        QTRY_VERIFY(f.outcome->done);
        QCOMPARE(f.sent, (QList<QPair<QString, QString>>{{"u1", "Meet at eight"}}));
    }

    void cancelSendsNothing()
    {
        ComposeFixture f({profile("u1", "Ana")}, std::nullopt);
        f.type("unsent");
        // Cancel finishes the outcome with no value and never calls the sender.
        QTest::mouseClick(f.dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(f.outcome->done);
        QVERIFY(!f.outcome->value.has_value());
        QVERIFY(f.sent.isEmpty());
    }

    void bodyStopsAtTheLimit()
    {
        ComposeFixture f({profile("u1", "Ana")}, std::nullopt);
        // Setting 1005 characters keeps 1000, and typing at the limit adds nothing.
        f.type(QString(1005, QChar('a')));
        QCOMPARE(f.dialog->bodyField()->toPlainText().size(), 1000);
        QTest::keyClicks(f.dialog->bodyField(), "bc");
        QCOMPARE(f.dialog->bodyField()->toPlainText().size(), 1000);
    }

    void enterStartsANewLine()
    {
        ComposeFixture f({profile("u1", "Ana")}, std::nullopt);
        QTest::keyClicks(f.dialog->bodyField(), "one");
        // Return inserts a newline rather than sending: the outcome stays pending and nothing is
        // sent.
        QTest::keyClick(f.dialog->bodyField(), Qt::Key_Return);
        QTest::keyClicks(f.dialog->bodyField(), "two");
        QCOMPARE(f.dialog->bodyField()->toPlainText(), QString("one\ntwo"));
        QVERIFY(!f.outcome->done);
        QVERIFY(f.sent.isEmpty());
    }

    // --- The notice ----------------------------------------------------------------

    void receivedNotice()
    {
        HostWindow window;
        int opened = 0;
        // The callback counts taps on the notice's Inbox button.
        showNoteReceivedSnackBar(&window, note(3, "Mina", false, "secret body"), [&] { ++opened; });
        QTRY_VERIFY(SnackBarHost::of(&window)->current());
        SnackBarNotice* n = SnackBarHost::of(&window)->current();
        QCOMPARE(n->title(), std::optional<QString>("New note"));
        // The sender name sits between U+2068 and U+2069, first-strong isolate and pop directional
        // isolate, so a right-to-left name cannot reorder the rest of the sentence.
        QCOMPARE(n->message(), QString("\u2068Mina\u2069 sent you a note"));
        QCOMPARE(n->durationMs(), 8000);
        // The notice stays 8000 ms and names the sender, never the body.
        QVERIFY(!n->message().contains("secret"));
        auto* inbox = n->findChild<QAbstractButton*>();
        QVERIFY(inbox);
        QCOMPARE(inbox->text(), QString("Inbox"));
        QTest::mouseClick(inbox, Qt::LeftButton);
        QCOMPARE(opened, 1);
        // After the tap the notice is gone or leaving, so it is no longer in the Shown phase.
        QTRY_VERIFY(!SnackBarHost::of(&window)->current() ||
                    SnackBarHost::of(&window)->current()->phase() != SnackBarNotice::Phase::Shown);
    }

    // --- Updates in place ------------------------------------------------------

    void changesRemakeOnlyTheirRows_data()
    {
        // remade lists the senders whose rows must be replaced or removed; every other row must
        // stay the same widget. A read-state change or a removal remakes a row, while an arriving
        // note only adds one.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("remade"); // rows made again or gone
        QTest::addColumn<QStringList>("after");
        // headerKept says whether the refresh button survives; it is remade only in the row where
        // every note becomes read and mark-all-read goes away.
        QTest::addColumn<bool>("headerKept");
        const QStringList all{"A", "B", "C"};
        QTest::newRow("same lists, new records") << "same" << QStringList{} << all << true;
        QTest::newRow("only the friends changed") << "friends" << QStringList{} << all << true;
        QTest::newRow("one read, another still unread") << "read" << QStringList{"A"} << all << true;
        QTest::newRow("all read") << "allRead" << QStringList{"A", "C"} << all << false;
        QTest::newRow("a note arrived")
            << "arrived" << QStringList{} << QStringList{"A", "B", "C", "D"} << true;
        QTest::newRow("a note deleted") << "deleted" << QStringList{"B"} << QStringList{"A", "C"} << true;
    }
    void changesRemakeOnlyTheirRows()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, remade);
        QFETCH(QStringList, after);
        QFETCH(bool, headerKept);
        // A and C take their read states from the arguments while B is always read, so read flips
        // A only and allRead flips A and C.
        auto notes = [](bool aRead, bool cRead) {
            return QList<NotePtr>{note(1, "A", aRead), note(2, "B", true), note(3, "C", cRead)};
        };
        Calls calls;
        NotesInboxSheet sheet({notes(false, false), {sentNote("Bo", true)}, {profile("u1", "Ana")}, {}},
                              callbacksInto(calls));
        // Pointers taken before setData tell a kept widget from a new one, and turn null once the
        // old one is deleted.
        const QHash<QString, QPointer<SocialPersonRow>> before = rowsByName(&sheet);
        QPointer<QWidget> refresh = sheet.findChild<SocialIconButton*>("refresh");
        QPointer<QWidget> tabs = sheet.findChild<QWidget*>("inboxTabs");
        QPointer<QWidget> write = sheet.findChild<QPushButton*>("writeNote");
        // next starts with the same content as new records, so the same row checks that identical
        // content keeps every row.
        NotesInboxData next{notes(false, false), {sentNote("Bo", true)}, {profile("u1", "Ana")}, {}};
        if (change == "friends")
            next.friends << profile("u2", "Bo");
        else if (change == "read")
            next.notes = notes(true, false);
        else if (change == "allRead")
            next.notes = notes(true, true);
        else if (change == "arrived")
            next.notes.prepend(note(4, "D", false));
        else if (change == "deleted")
            next.notes.removeAt(1);
        sheet.setData(next);
        const QHash<QString, QPointer<SocialPersonRow>> now = rowsByName(&sheet);
        QStringList names = now.keys();
        names.sort();
        QCOMPARE(names, after);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const bool stays = !remade.contains(it.key());
            // A kept row is the same pointer in both maps and still inside the sheet; a remade row
            // is neither.
            QCOMPARE(now.value(it.key()) == it.value(), stays);
            QCOMPARE(sheet.isAncestorOf(it.value()), stays);
        }
        QCOMPARE(sheet.findChild<SocialIconButton*>("refresh") == refresh.data(), headerKept);
        QCOMPARE(sheet.findChild<SocialIconButton*>("markAllRead") != nullptr, change != "allRead");
        // The tab bar and the write button survive every change.
        QCOMPARE(sheet.findChild<QWidget*>("inboxTabs"), tabs.data());
        QCOMPARE(sheet.findChild<QPushButton*>("writeNote"), write.data());
        // New rows stand in the order of the list.
        if (change == "arrived")
            QCOMPARE(sheet.findChildren<SocialPersonRow*>("noteRow").size(), 4);
        sheet.resize(500, 700);
        sheet.show();
        // After any change, C's delete button still reports C's id, 3, whether its row was kept or
        // remade.
        QTest::mouseClick(now.value("C")->findChild<SocialIconButton*>("deleteNote"), Qt::LeftButton);
        QCOMPARE(calls.deleted, QList<int>{3});
    }

    void tabSwitchKeepsTheTopOfTheSheet()
    {
        Calls calls;
        NotesInboxSheet sheet({{note(1, "A", false)}, {sentNote("Bo", true)}, {}, {}}, callbacksInto(calls));
        QPointer<QWidget> tabs = sheet.findChild<QWidget*>("inboxTabs");
        QPointer<QWidget> write = sheet.findChild<QPushButton*>("writeNote");
        // Switching tabs keeps the tab bar and the write button and takes away the received rows.
        sheet.setSelectedTab(NotesInboxSheet::Sent);
        QCOMPARE(sheet.findChild<QWidget*>("inboxTabs"), tabs.data());
        QCOMPARE(sheet.findChild<QPushButton*>("writeNote"), write.data());
        QCOMPARE(sheet.findChildren<SocialPersonRow*>("noteRow").size(), 0);
        QPointer<SocialPersonRow> sent = sheet.findChild<SocialPersonRow*>("sentNoteRow");
        QVERIFY(sent);
        // The same sent note again, as a new record, keeps its row.
        sheet.setData({{note(1, "A", false)}, {sentNote("Bo", true)}, {}, {}});
        QCOMPARE(sheet.findChild<SocialPersonRow*>("sentNoteRow"), sent.data());
        // Read by its recipient: the row shows the new badge.
        sheet.setData({{note(1, "A", false)}, {sentNote("Bo", false)}, {}, {}});
        // The changed read state replaces the old row rather than updating it in place.
        QVERIFY(!sheet.isAncestorOf(sent));
        QVERIFY(sheet.findChild<QWidget*>("unreadBadge"));
        QVERIFY(!sheet.findChild<QWidget*>("readBadge"));
        // Back on received, its one row is built again and no sent row remains.
        sheet.setSelectedTab(NotesInboxSheet::Received);
        QCOMPARE(sheet.findChildren<SocialPersonRow*>("noteRow").size(), 1);
        QVERIFY(!sheet.findChild<SocialPersonRow*>("sentNoteRow"));
    }

    // --- Pictures ------------------------------------------------------------------

    void renders_data()
    {
        QTest::addColumn<QString>("language");
        // One row for each language of the support list, so every picture is saved and checked per
        // language.
        for (const QString& l : languages())
            QTest::newRow(qPrintable(l)) << l;
    }
    // Each tab's rows drawn inside the sheet with their names and bodies whole, the compose
    // dialog with what was typed, and the notice naming the sender.
    void renders()
    {
        QFETCH(QString, language);
        setLanguage(language);
        HostWindow window(QSize(760, 820));
        Calls calls;
        NotesInboxData data{{note(1, "Mina", false, "Are you free for a game tonight? Bring the dice."),
                             note(2, "Jun", true, "gg!")},
                            {sentNote("Bo", true), sentNote("Cy", false)},
                            {profile("u1", "Ana"), profile("u2", "Bo")},
                            QString("me")};
        // Fails with the list of problems, reported under the picture name and language.
        auto check = [&](const QString& name, const QStringList& problems) {
            const QString failed = picture_checks::failures(name + "_" + language, problems);
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        };
        // Keeps only the visible rows of the given object name for the blank-widget check.
        auto rowsNamed = [](QWidget* sheet, const QString& objectName) {
            QList<QWidget*> rows;
            for (QWidget* row : sheet->findChildren<QWidget*>(objectName)) {
                if (row->isVisible())
                    rows << row;
            }
            return rows;
        };
        auto* sheet = new NotesInboxSheet(data, callbacksInto(calls));
        auto outcome = start(showBottomSheet<bool>(&window, sheet));
        QTest::qWait(50);
        savePng(&window, "social", "notes_inbox_received_" + language);
        const QList<QWidget*> received = rowsNamed(sheet, "noteRow");
        QCOMPARE(received.size(), 2);
        // The received picture must stay inside window and panel, cut no text, show each name and
        // body whole and leave no row blank.
        check("notes_inbox_received",
              picture_checks::outsideTheWindow(&window) + picture_checks::outsideThePanel(sheet) +
                  picture_checks::cutTexts(sheet) +
                  picture_checks::missingTexts(
                      sheet, {"Mina", "Are you free for a game tonight? Bring the dice.", "Jun", "gg!"}) +
                  picture_checks::blankWidgets(&window, received));
        sheet->setSelectedTab(NotesInboxSheet::Sent);
        // 250 ms gives the tab switch time to settle before the picture.
        QTest::qWait(250);
        savePng(&window, "social", "notes_inbox_sent_" + language);
        const QList<QWidget*> sent = rowsNamed(sheet, "sentNoteRow");
        QCOMPARE(sent.size(), 2);
        check("notes_inbox_sent", picture_checks::outsideThePanel(sheet) + picture_checks::cutTexts(sheet) +
                                      picture_checks::missingTexts(sheet, {"Bo", "Cy"}) +
                                      picture_checks::blankWidgets(&window, sent));
        // writeNote is started with a no-op continuation so the test never waits on its result;
        // the compose dialog is then polled for.
        QCoro::connect(sheet->writeNote(), sheet, [] {});
        QTRY_VERIFY(window.findChild<NoteComposeDialog*>());
        auto* compose = window.findChild<NoteComposeDialog*>();
        compose->bodyField()->setPlainText("Tonight at nine?");
        QTest::qWait(50);
        savePng(&window, "social", "note_compose_" + language);
        check("note_compose",
              picture_checks::outsideTheWindow(&window) + picture_checks::outsideThePanel(compose) +
                  picture_checks::cutTexts(compose) +
                  picture_checks::missingTexts(
                      compose, {compose->cancelButton()->text(), compose->sendButton()->text()}) +
                  picture_checks::blankWidgets(&window, {compose->recipientBox(), compose->bodyField()}));
        // Closing every route first keeps the compose dialog out of the notice picture.
        ModalRouteStack::of(&window)->dismissAll();
        QTest::qWait(20);
        showNoteReceivedSnackBar(&window, data.notes[0], [] {});
        QTest::qWait(100);
        savePng(&window, "social", "note_received_" + language);
        SnackBarNotice* notice = SnackBarHost::of(&window)->current();
        QVERIFY(notice);
        QVERIFY2(notice->message().contains("Mina"), qPrintable(notice->message()));
        check("note_received", picture_checks::noticeProblems(&window, {}));
    }
};

QTEST_MAIN(TestNotesInbox)
#include "tst_notes_inbox.moc"
