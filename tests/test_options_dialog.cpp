/*
 * Exercises TOptionsForm, the options dialog, which reads EnvOptions each time it is shown. On OK
 * it checks the default folder, stores into EnvOptions and writes the settings file. Cancel,
 * Escape and the close box leave both untouched. Message boxes are answered by callbacks queued
 * before the click that opens them, and file choosers by FileAnswers, which also records each
 * request. Every test gets a new form and starts with no settings file in a temporary folder, so a
 * test can tell whether OK wrote one.
 */
#include "FileAnswers.h"
#include "ModalAnswer.h"
#include "controls/CheckBox.h"
#include "controls/Edit.h"
#include "controls/FileDialogs.h"
#include "controls/MessageBoxes.h"
#include "dialogs/OptionsUnit.h"
#include "model/CorvantaType.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Queues the answer to the next modal window; it runs once that window's event loop turns.
void answerNextModal(const std::function<void(QWidget *)> &answer)
{
    // Must be queued before the call that opens the modal window, since that call blocks in the
    // window's own event loop.
    AnswerNextModal<QWidget>(answer, 0);
}

// Queues a click on the next message box's OK button and records what it said.
void answerMessageBox(QString *text, QString *name)
{
    answerNextModal([text, name](QWidget *modal) {
        // A modal window that is not a message box is left alone, and text and name keep their
        // earlier values.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            *text = box->text();
            *name = box->objectName();
            // Clicking OK ends the box's event loop, so the blocked click in the test returns.
            box->button(QMessageBox::Ok)->click();
        }
    });
}

// Gives an empty array when the file cannot be opened, so the later contains checks fail instead
// of reading nothing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class OptionsDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void showFillsFromSettings();
    void tabOrder();
    void okStoresAndSaves_data();
    void okStoresAndSaves();
    void badFolderKeepsDialogOpen_data();
    void badFolderKeepsDialogOpen();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void folderChooser_data();
    void folderChooser();
    void settingsWriteFailureKeepsDialogOpen();
    void showOptionsDialogFreesTheDialog();
    void folderBrowserOffersNoPathBoxNewFolderOrPreselection();
    void saveChooserRefusesAMissingFolder();

private:
    // Waits for activation because the focus and keyboard checks need the dialog to be the active
    // window.
    void showActive();
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("corvanta.ini")); }

    // Holds the settings file, an existing folder and a plain file for the whole test case.
    QTemporaryDir m_dir;
    // Created new in init and deleted in cleanup, so each test sees a dialog that has never been
    // shown.
    TOptionsForm *m_form = nullptr;
};

void OptionsDialogTest::initTestCase()
{
    // As the program does at start-up: its messages are boxes.
    InstallMessageBoxes();
    FileAnswers::Install(); // the test answers the file choosers
    QVERIFY(m_dir.isValid());
    // "folder" is a real folder, and plain.txt is an existing file used for the case of a path
    // that is not a folder.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    QFile file(m_dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void OptionsDialogTest::init()
{
    // Each test starts without a settings file, so a test can assert that nothing was written.
    QFile::remove(settingsPath());
    InitializeSettingsStore(settingsPath());
    FileAnswers::ClearAnswers();
    m_form = new TOptionsForm;
}

void OptionsDialogTest::cleanup()
{
    delete m_form;
    m_form = nullptr;
    FileAnswers::ClearAnswers();
}

void OptionsDialogTest::cleanupTestCase()
{
    FinalizeSettingsStore();
}

void OptionsDialogTest::showActive()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void OptionsDialogTest::showFillsFromSettings()
{
    EnvOptions.OpenLastImage = true;
    EnvOptions.DefaultPath = m_dir.path();
    m_form->show();
    QVERIFY(m_form->LastImateCheckBox->Checked());
    QCOMPARE(m_form->DefaultPathEdit->Text(), m_dir.path());

    // Shown again, it reads the settings again.
    m_form->hide();
    EnvOptions.OpenLastImage = false;
    EnvOptions.DefaultPath.clear();
    m_form->show();
    QVERIFY(!m_form->LastImateCheckBox->Checked());
    QVERIFY(m_form->DefaultPathEdit->Text().isEmpty());
}

void OptionsDialogTest::tabOrder()
{
    showActive();
    // Focus starts on the check box, and five Tabs come back round to it.
    QCOMPARE(QApplication::focusWidget(), m_form->LastImateCheckBox);
    const QList<QWidget *> expected {
        m_form->DefaultPathEdit, m_form->Button1, m_form->OKButton, m_form->CancelButton, m_form->LastImateCheckBox};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void OptionsDialogTest::okStoresAndSaves_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("pressEnter");

    QTest::newRow("existing folder, OK clicked") << QStringLiteral("folder") << true << false;
    QTest::newRow("empty path, Enter in the edit") << QString() << false << true;
    QTest::newRow("blanks kept as typed") << QStringLiteral("   ") << true << false;
}

void OptionsDialogTest::okStoresAndSaves()
{
    QFETCH(QString, path);
    QFETCH(bool, checked);
    QFETCH(bool, pressEnter);
    // The "folder" row becomes an absolute path in the temporary folder. The empty and all-blank
    // rows are typed as they are.
    if (path == QLatin1String("folder"))
        path = m_dir.filePath(path);

    // OpenLastImage starts opposite to the box's new state, to prove that OK stores the box.
    EnvOptions.OpenLastImage = !checked;
    EnvOptions.LastImage = QStringLiteral("/projects/last.cva");
    showActive();
    m_form->LastImateCheckBox->SetChecked(checked);
    m_form->DefaultPathEdit->setFocus();
    m_form->DefaultPathEdit->selectAll();
    // With the old text selected, Backspace clears the edit for the empty-path row.
    if (path.isEmpty())
        QTest::keyClick(m_form->DefaultPathEdit, Qt::Key_Backspace);
    else
        QTest::keyClicks(m_form->DefaultPathEdit, path);

    if (pressEnter)
        QTest::keyClick(m_form->DefaultPathEdit, Qt::Key_Return);
    else
        QTest::mouseClick(m_form->OKButton, Qt::LeftButton);

    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(EnvOptions.OpenLastImage, checked);
    QCOMPARE(EnvOptions.DefaultPath, path);
    // A new settings file holds what differs from what a missing key gives (unchecked, no folder).
    const QByteArray written = readFile(settingsPath());
    // Lines end in \r\n. OpenLastImage=1 is written only when checked, and =0 never is.
    QVERIFY2(written.contains("OpenLastImage=1\r\n") == checked, written);
    QVERIFY2(!written.contains("OpenLastImage=0"), written);
    // An all-blank path passes and is written as it is, while a blank in front of a real folder is
    // refused in badFolderKeepsDialogOpen.
    QVERIFY2(path.isEmpty() ? !written.contains("DefaultPath=")
                            : written.contains("DefaultPath=" + path.toLocal8Bit() + "\r\n"),
        written);
    QVERIFY2(written.contains("LastImage=/projects/last.cva\r\n"), written);
}

void OptionsDialogTest::badFolderKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("missing folder") << QStringLiteral("no-such-folder");
    QTest::newRow("a file, not a folder") << QStringLiteral("plain.txt");
    QTest::newRow("existing folder behind a blank") << QStringLiteral(" ");
}

void OptionsDialogTest::badFolderKeepsDialogOpen()
{
    QFETCH(QString, path);
    // The blank row becomes a space followed by the temporary folder, a path that exists only
    // without the space. The others become paths in the temporary folder.
    path = path == QLatin1String(" ") ? QLatin1Char(' ') + m_dir.path() : m_dir.filePath(path);

    EnvOptions.OpenLastImage = true;
    EnvOptions.DefaultPath = m_dir.path();
    showActive();
    m_form->LastImateCheckBox->SetChecked(false);
    m_form->DefaultPathEdit->SetText(path);
    m_form->OKButton->setFocus();

    QString text;
    QString name;
    // Queued before the click, because OK opens the error box modally.
    answerMessageBox(&text, &name);
    QTest::mouseClick(m_form->OKButton, Qt::LeftButton);

    QCOMPARE(text, QStringLiteral("The Default Path you entered does not exist."));
    QCOMPARE(name, QStringLiteral("ErrorMessageBox"));
    QVERIFY(m_form->isVisible());
    // After the error, focus goes back to the path edit.
    QCOMPARE(m_form->focusWidget(), m_form->DefaultPathEdit);
    // The check box state is stored before the folder is tested; nothing reached the file.
    QCOMPARE(EnvOptions.OpenLastImage, false);
    QCOMPARE(EnvOptions.DefaultPath, m_dir.path());
    QVERIFY(!QFile::exists(settingsPath()));

    // The offscreen platform does not hand the activation back when the message box closes.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QCOMPARE(QApplication::focusWidget(), m_form->DefaultPathEdit);
    // Escape after the failed OK rejects the dialog. OpenLastImage keeps the false stored by that
    // OK; it is not rolled back to its start value.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(m_form->result(), int(QDialog::Rejected));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(EnvOptions.OpenLastImage, false);
    QVERIFY(!QFile::exists(settingsPath()));
}

void OptionsDialogTest::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Cancel button") << QStringLiteral("button");
    QTest::newRow("Escape in the edit") << QStringLiteral("escape");
    QTest::newRow("close box") << QStringLiteral("close");
}

void OptionsDialogTest::cancelChangesNothing()
{
    QFETCH(QString, how);

    EnvOptions.OpenLastImage = false;
    showActive();
    // A folder picked with the chooser and a checked box are both thrown away by each of the three
    // ways of cancelling.
    FileAnswers::SetNextAnswer(m_dir.filePath(QStringLiteral("folder")));
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    m_form->LastImateCheckBox->SetChecked(true);
    m_form->DefaultPathEdit->setFocus();

    if (how == QLatin1String("button"))
        QTest::mouseClick(m_form->CancelButton, Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(m_form->DefaultPathEdit, Qt::Key_Escape);
    else
        m_form->close();

    QCOMPARE(m_form->result(), int(QDialog::Rejected));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(EnvOptions.OpenLastImage, false);
    // The folder put into the edit by the chooser did not reach EnvOptions.
    QVERIFY(EnvOptions.DefaultPath.isEmpty());
    QVERIFY(!QFile::exists(settingsPath()));
}

void OptionsDialogTest::folderChooser_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder chosen") << QStringLiteral("/srv/laurels") << QStringLiteral("/srv/laurels");
    // An empty answer means the chooser was cancelled, and the edit keeps the typed text.
    QTest::newRow("cancelled") << QString() << QStringLiteral("/home/typed");
}

void OptionsDialogTest::folderChooser()
{
    QFETCH(QString, answer);
    QFETCH(QString, expected);

    showActive();
    m_form->DefaultPathEdit->SetText(QStringLiteral("/home/typed"));
    FileAnswers::SetNextAnswer(answer);
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);

    QCOMPARE(m_form->DefaultPathEdit->Text(), expected);
    QVERIFY(m_form->isVisible());
    // FileAnswers records every chooser request. Exactly one folder request, with this title, is
    // expected.
    const QList<TFileDialogRequest> requests = FileAnswers::Requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, TFileDialogRequest::Folder);
    QCOMPARE(requests[0].title, QStringLiteral("Select default path"));
    // The chooser never starts at the folder in the edit.
    QVERIFY(requests[0].initialDir.isEmpty());
}

void OptionsDialogTest::settingsWriteFailureKeepsDialogOpen()
{
    // Pointing the settings store at a file in a missing folder makes the write on OK fail.
    InitializeSettingsStore(m_dir.filePath(QStringLiteral("no-such-folder/corvanta.ini")));
    showActive();
    m_form->LastImateCheckBox->SetChecked(true);
    m_form->DefaultPathEdit->SetText(m_dir.path());

    QString text;
    QString name;
    answerMessageBox(&text, &name);
    QTest::mouseClick(m_form->OKButton, Qt::LeftButton);

    // A failed write shows ErrorReportBox, not the ErrorMessageBox a bad folder gives, and the
    // text names the file.
    QCOMPARE(name, QStringLiteral("ErrorReportBox"));
    QVERIFY2(text.contains(QStringLiteral("corvanta.ini")), qPrintable(text));
    QVERIFY(m_form->isVisible());
    QVERIFY(m_form->result() != QDialog::Accepted);
    // EnvOptions already holds the new values even though they were not saved.
    QCOMPARE(EnvOptions.OpenLastImage, true);
    QCOMPARE(EnvOptions.DefaultPath, m_dir.path());
}

// ShowOptionsDialog makes and runs its own dialog. Escape closes it. The null QPointer shows it
// was deleted, and no TOptionsForm window other than m_form is left.
void OptionsDialogTest::showOptionsDialogFreesTheDialog()
{
    QPointer<TOptionsForm> shown;
    answerNextModal([&shown](QWidget *modal) {
        shown = qobject_cast<TOptionsForm *>(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    ShowOptionsDialog(nullptr);

    QVERIFY(shown.isNull());
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(),
        [this](QWidget *window) { return window != m_form && qobject_cast<TOptionsForm *>(window); }));
}

void OptionsDialogTest::folderBrowserOffersNoPathBoxNewFolderOrPreselection()
{
    TFileDialogRequest request;
    request.kind = TFileDialogRequest::Folder;
    request.title = QStringLiteral("Select default path");
    // A folder another dialog used last must not be where the browser opens.
    QFileDialog other(nullptr, QString(), m_dir.filePath(QStringLiteral("folder")));
    const std::unique_ptr<QFileDialog> dialog = FileDialogs::Create(nullptr, request);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The dialog is not native, so its widgets can be found by object name.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(dialog->testOption(QFileDialog::ReadOnly));
    // Each of the three widgets is absent, hidden or disabled.
    for (const char *name : {"fileNameEdit", "fileNameLabel", "newFolderButton"}) {
        const auto *widget = dialog->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(!widget || !widget->isVisible() || !widget->isEnabled(), name);
    }
    // The view shows the top of the file system ("Computer"), with nothing selected.
    const auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    QVERIFY(view);
    QVERIFY(!view->rootIndex().isValid());
    QVERIFY(!view->selectionModel()->hasSelection());
}

void OptionsDialogTest::saveChooserRefusesAMissingFolder()
{
    TFileDialogRequest request;
    request.kind = TFileDialogRequest::Save;
    request.title = QStringLiteral("Save");
    request.filter = QStringLiteral("Corvanta File|*.cva");
    request.defaultExt = QStringLiteral("cva");
    request.initialDir = m_dir.path();
    const std::unique_ptr<QFileDialog> dialog = FileDialogs::Create(nullptr, request);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // Typed into the name box, as a user does.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(QStringLiteral("no-such-folder/award.cva"));
    QString message;
    bool answered = false;
    // Runs inside the message box's event loop once accept opens it. If no box came, answered
    // stays false and the failure shows the selected files.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            message = box->text();
            box->button(QMessageBox::Ok)->click();
            answered = true;
        }
    });
    static_cast<QDialog *>(dialog.get())->accept();
    QVERIFY2(answered, qPrintable(dialog->selectedFiles().join(QLatin1Char(' '))));
    QVERIFY(message.contains(QStringLiteral("Path does not exist.")));
    QVERIFY(dialog->isVisible());
    // A result of 0 means the dialog was not accepted and stays open.
    QCOMPARE(dialog->result(), 0);

    // A plain name in the existing start folder is accepted.
    name->setText(QStringLiteral("award.cva"));
    static_cast<QDialog *>(dialog.get())->accept();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

QTEST_MAIN(OptionsDialogTest)
#include "test_options_dialog.moc"
