#include "FileAnswers.h"
#include "MainWindowFixture.h"

#include "controls/FileDialogs.h"
#include "dialogs/OptionsUnit.h"
#include "dialogs/PrintExportDialog.h"
#include "dialogs/SaveImageUnit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

QMenu *menuNamed(TMainForm *form, const char *name)
{
    return form->menuBar()->findChild<QMenu *>(QLatin1String(name));
}

QString accessibleText(QObject *object, QAccessible::Text text)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(text) : QStringLiteral("<no interface>");
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The controls of a window that a user works: buttons, lists, spin boxes and edits (not Qt's own helpers).
QList<QWidget *> controlsOf(QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)
            || (qobject_cast<QLineEdit *>(widget) && !qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
            || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<TTextLabel *>(widget)
            || qobject_cast<TLineSplitter *>(widget);
        if (control && !widget->objectName().startsWith(QLatin1String("qt_")))
            controls << widget;
    }
    return controls;
}

// Runs `command`, checks the controls of the modal dialog it opens and closes it: the number of controls, each with
// a tooltip and a name, or -1 when one lacks either (named in a warning).
template <typename Dialog> int checkDialog(const std::function<void()> &command)
{
    int checked = -1;
    QObject guard;
    std::function<void()> poll;
    poll = [&] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, &guard, poll);
            return;
        }
        bool missing = false;
        checked = 0;
        for (QWidget *control : controlsOf(dialog)) {
            const QString name = accessibleText(control, QAccessible::Name).trimmed();
            if (control->toolTip().isEmpty() || name.isEmpty()) {
                qWarning("%s: tooltip \"%s\", name \"%s\"", qPrintable(control->objectName()),
                    qPrintable(control->toolTip()), qPrintable(name));
                missing = true;
            }
            ++checked;
        }
        if (missing)
            checked = -1;
        dialog->reject();
    };
    QTimer::singleShot(0, &guard, poll);
    command();
    return checked;
}

} // namespace

// What assistive technology and the keyboard get from the main window: names, tooltips, menu keys and the notice
// after a save or an export.
class MainAccessTest : public QObject
{
    Q_OBJECT

    MainWindowFixture f;

    // Runs the export command; `whileOpen` acts on the export dialog once it is up and must close it.
    void exportWith(const std::function<void(TSaveImageForm *)> &whileOpen)
    {
        QObject guard; // pending polls end with this call
        std::function<void()> poll;
        poll = [&] {
            auto *dialog = qobject_cast<TSaveImageForm *>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, &guard, poll);
                return;
            }
            whileOpen(dialog);
        };
        QTimer::singleShot(0, &guard, poll);
        f.form->ExportImage();
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("active window") << true;
        QTest::newRow("inactive window") << false;
    }
    void init()
    {
        QFETCH_GLOBAL(bool, active);
        FileAnswers::ClearAnswers();
        f.open(active);
    }
    void cleanup()
    {
        f.close();
        FileAnswers::ClearAnswers();
    }

    // Every control and command says what it is and what it does.
    void everyControlIsNamedAndExplained()
    {
        int controls = 0;
        for (QWidget *widget : controlsOf(f.form.get())) {
            ++controls;
            QVERIFY2(!widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
            const QString name = accessibleText(widget, QAccessible::Name).trimmed();
            QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName()));
            QVERIFY2(!name.contains(QLatin1String("Options")), qPrintable(widget->objectName() + ": " + name));
        }
        QVERIFY(controls >= 10 + 10 + 10); // line edits, line radio buttons, canvas lines, and the lists and boxes
        for (QAction *action : f.form->actions()) {
            QVERIFY2(
                !action->toolTip().isEmpty() && action->toolTip() != action->text(), qPrintable(action->objectName()));
            if (!action->shortcut().isEmpty())
                QVERIFY2(action->toolTip().contains(action->shortcut().toString(QKeySequence::NativeText)),
                    qPrintable(action->toolTip()));
        }

        for (int k = 1; k <= 10; ++k)
            QCOMPARE(accessibleText(f.edit(k), QAccessible::Name), QStringLiteral("Line %1 text").arg(k));
        QCOMPARE(accessibleText(f.sizeBox(), QAccessible::Name), QStringLiteral("Font Size"));
        QCOMPARE(accessibleText(f.child<TComboBox>(QStringLiteral("LineCountComboBox")), QAccessible::Name).isEmpty(),
            false);
    }

    // The dialogs the window opens are described as well.
    void dialogControlsAreNamedAndExplained()
    {
        QVERIFY(checkDialog<TSaveImageForm>([this] { f.form->ExportImage(); }) >= 7);
        QVERIFY(checkDialog<TPrintExportDialog>([this] { f.form->PrintExportActionExecute(); }) >= 10);
        QVERIFY(checkDialog<TOptionsForm>([this] { f.form->OptionsActionExecute(); }) >= 5);
    }

    // A colour list is heard by the colour's name, never as the number the list keeps; a colour outside the table
    // as #RRGGBB.
    void colourPickersSayTheColoursName()
    {
        f.masterColorBox()->click(); // the line's own colour list
        QVERIFY(f.singleColor()->isEnabled());
        MainWindowFixture::pick(f.singleColor(), 1);
        QCOMPARE(accessibleText(f.singleColor(), QAccessible::Value), QStringLiteral("Maroon"));
        QCOMPARE(accessibleText(f.singleColor(), QAccessible::Name), QStringLiteral("Maroon"));
        QCOMPARE(accessibleText(f.masterColor(), QAccessible::Value), QStringLiteral("Black"));
        QAccessibleInterface *picker = QAccessible::queryAccessibleInterface(f.singleColor());
        QCOMPARE(picker->role(), QAccessible::ComboBox);
        // The open list reads its entries by name too.
        QCOMPARE(f.singleColor()->itemData(4, Qt::AccessibleTextRole).toString(), QStringLiteral("Navy"));
        QCOMPARE(f.singleColor()->itemText(4), QStringLiteral("8388608"));

        // A project's colour outside the list: its own entry is selected, and the name is its RGB value.
        const QString file = f.dir->filePath(QStringLiteral("own.cva"));
        const QByteArray font = TFontComboBox::ScreenFontNames().value(0).toUtf8();
        writeFile(file,
            "[General]\r\nNumberOfLines=3\r\nUseMasterColor=0\r\nMasterColor=5649426\r\nMasterFontName=" + font
                + "\r\n[Line0]\r\nFontColor=5649426\r\n[Line1]\r\nFontColor=128\r\n");
        f.form->OpenDocument(file);
        QCOMPARE(f.singleColor()->ItemIndex(), 45); // after the table and the three metals
        QCOMPARE(accessibleText(f.singleColor(), QAccessible::Value), QStringLiteral("#123456"));
        QCOMPARE(accessibleText(f.masterColor(), QAccessible::Value), QStringLiteral("#123456"));
        f.radio(2)->click();
        QCOMPARE(accessibleText(f.singleColor(), QAccessible::Value), QStringLiteral("Maroon"));
    }

    // Alt with a menu's letter opens that menu and F10 the first; the key never types into the line or marks the
    // document, and the menus keep their titles.
    void menuKeysOpenMenusAndNeverType()
    {
        TEdit *edit = f.edit(1);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("Gold"));
        f.form->SaveDocument(f.dir->filePath(QStringLiteral("award.cva")));
        const QString caption = f.form->windowTitle();

        struct Case
        {
            QKeyCombination key;
            const char *menu;
        };
        for (const Case &c : {Case {Qt::ALT | Qt::Key_F, "File1"}, Case {Qt::ALT | Qt::Key_V, "View1"},
                 Case {Qt::ALT | Qt::Key_T, "Tools1"}, Case {Qt::ALT | Qt::Key_H, "Help1"},
                 Case {Qt::NoModifier | Qt::Key_F10, "File1"}}) {
            QMenu *menu = menuNamed(f.form.get(), c.menu);
            QVERIFY(menu);
            QTest::keyClick(edit, c.key.key(), c.key.keyboardModifiers());
            QTRY_VERIFY2(menu->isVisible(), c.menu);
            QCOMPARE(edit->text(), QStringLiteral("Gold"));
            QVERIFY(!f.form->Modified());
            QCOMPARE(f.form->windowTitle(), caption);
            QTest::keyClick(menu, Qt::Key_Escape);
            menu->close();
            QTRY_VERIFY(!menu->isVisible());
        }
        QCOMPARE(menuNamed(f.form.get(), "File1")->title(), QStringLiteral("File"));
        QCOMPARE(menuNamed(f.form.get(), "Help1")->title(), QStringLiteral("Help"));

        // An Alt key that opens no menu is left alone, and a plain key still types.
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(edit->text(), QStringLiteral("Golda"));
        QVERIFY(f.form->Modified());
    }

    // A save and an export confirm themselves beside the menus, without a dialog and without touching the caption.
    void saveAndExportConfirmThemselves()
    {
        QCOMPARE(f.form->Notice(), QString());
        const QString project = f.dir->filePath(QStringLiteral("award.cva"));
        FileAnswers::SetNextAnswer(project);
        QVERIFY(f.form->SaveAsActionExecute());
        QCOMPARE(f.form->Notice(), QStringLiteral("Saved award.cva"));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - %1").arg(project));
        QVERIFY(!QApplication::activeModalWidget());
        auto *notice = f.form->findChild<QLabel *>(QStringLiteral("NoticeLabel"));
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(f.form->menuBar()->cornerWidget(Qt::TopRightCorner), notice);
        // The whole notice shows, beside the menus and within the window.
        QCOMPARE(notice->text(), QStringLiteral("Saved award.cva"));
        QVERIFY(notice->width() >= notice->sizeHint().width());
        const QRect shown(notice->mapTo(f.form.get(), QPoint(0, 0)), notice->size());
        QVERIFY(f.form->rect().contains(shown));
        QVERIFY(!shown.intersects(f.form->centralWidget()->geometry()));
        QTRY_COMPARE_WITH_TIMEOUT(f.form->Notice(), QString(), 8000);

        const QString picture = f.dir->filePath(QStringLiteral("award.gif"));
        FileAnswers::SetNextAnswer(picture);
        exportWith([](TSaveImageForm *dialog) { dialog->SaveButton->click(); });
        QVERIFY(QFile::exists(picture));
        QCOMPARE(f.form->Notice(), QStringLiteral("Exported award.gif"));

        // A cancelled export says nothing.
        f.form->ShowNotice(QString());
        exportWith([](TSaveImageForm *dialog) { dialog->reject(); });
        QCOMPARE(f.form->Notice(), QString());
    }
};

QTEST_MAIN(MainAccessTest)
#include "test_main_access.moc"
