#pragma once

#include "FileAnswers.h"
#include "ModalAnswer.h"
#include "app/DataObject.h"
#include "app/MainUnit.h"
#include "controls/CheckBox.h"
#include "controls/ColorComboBox.h"
#include "controls/ComboBox.h"
#include "controls/Edit.h"
#include "controls/FontComboBox.h"
#include "controls/LineSplitter.h"
#include "controls/MessageBoxes.h"
#include "controls/RadioButton.h"
#include "controls/SpinEdit.h"
#include "controls/TextLabel.h"
#include "model/CorvantaLib.h"
#include "model/CorvantaType.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

// A main window on a settings store of its own in a temporary folder, and helpers that act as the user would.
class MainWindowFixture
{
public:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TMainForm> form;

    void open(bool activate = true)
    {
        dir = std::make_unique<QTemporaryDir>();
        InitializeSettingsStore(dir->filePath(QStringLiteral("corvanta.ini")));
        openWindow(activate);
    }

    // beforeShow sets the window up as the program does before its first show (recovery enabled, a project named on
    // the command line). With startMessages, what the window says until it is shown is collected there instead of
    // shown in boxes.
    void openWindow(bool activate = true, const std::function<void(TMainForm &)> &beforeShow = {},
        QStringList *startMessages = nullptr)
    {
        // As the program does at start-up: its messages are boxes.
        if (startMessages) {
            const auto collect = [startMessages](const QString &message) { *startMessages << message; };
            SetMessageHandler({collect, {}, collect});
        } else {
            InstallMessageBoxes();
        }
        FileAnswers::Install(); // the test answers the file choosers
        form = std::make_unique<TMainForm>();
        if (beforeShow)
            beforeShow(*form);
        form->show();
        if (startMessages)
            InstallMessageBoxes();
        if (activate) {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        }
    }

    void close()
    {
        form.reset();
        FinalizeSettingsStore();
        dir.reset();
    }

    template <typename T> T *child(const QString &name) const
    {
        T *found = form->findChild<T *>(name);
        if (!found)
            qFatal("no child %s", qPrintable(name));
        return found;
    }

    TEdit *edit(int k) const { return child<TEdit>(QStringLiteral("Line%1Edit").arg(k)); }
    TRadioButton *radio(int k) const { return child<TRadioButton>(QStringLiteral("LineRadioButton%1").arg(k)); }
    TDataObject *line(int k) const { return form->Lines()[size_t(k - 1)].get(); }
    TTextLabel *label(int k) const { return line(k)->TextLabel; }
    // Line k of the window's document: its text and formatting.
    const CompositionLine &docLine(int k) const { return form->Document().lines.at(k - 1); }
    // The document's line that the Individual Font Options show.
    const CompositionLine &currentDocLine() const
    {
        const auto &lines = form->Lines();
        const auto shown = std::find_if(
            lines.begin(), lines.end(), [this](const auto &line) { return line.get() == form->CurrentLine(); });
        return form->Document().lines.at(int(shown - lines.begin()));
    }
    // Shows the window's document changed as given, as opening a project would show it (no step of the history).
    void changeDocument(const std::function<void(EditorDocument &)> &change) const
    {
        EditorDocument document = form->Document();
        change(document);
        form->showDocument(document);
    }
    QAction *action(const char *name) const { return child<QAction>(QLatin1String(name)); }

    // The formatting controls of the current line and of all lines.
    TComboBox *styleBox() const { return child<TComboBox>(QStringLiteral("SingleFontStyleComboBox")); }
    TCheckBox *underlineBox() const { return child<TCheckBox>(QStringLiteral("SingleUnderlineCheckBox")); }
    TSpinEdit *sizeBox() const { return child<TSpinEdit>(QStringLiteral("SingleFontSizeSpinEdit")); }
    TColorComboBox *singleColor() const { return child<TColorComboBox>(QStringLiteral("SingleColorComboBox")); }
    TColorComboBox *masterColor() const { return child<TColorComboBox>(QStringLiteral("MasterColorComboBox")); }
    TFontComboBox *singleFont() const { return child<TFontComboBox>(QStringLiteral("SingleFontComboBox")); }
    TFontComboBox *masterFont() const { return child<TFontComboBox>(QStringLiteral("MasterFontComboBox")); }
    TCheckBox *masterFontBox() const { return child<TCheckBox>(QStringLiteral("MasterFontCheckBox")); }
    TCheckBox *masterColorBox() const { return child<TCheckBox>(QStringLiteral("MasterColorCheckBox")); }

    // Picks an entry as the user does, which raises the list's change event.
    static void pick(TComboBox *combo, int index)
    {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    void setLineCount(int n) { pick(child<TComboBox>(QStringLiteral("LineCountComboBox")), n - 3); }

    static void typeInto(TSpinEdit *spin, const QString &text)
    {
        auto *editor = spin->findChild<QLineEdit *>();
        editor->selectAll();
        editor->setText(text);
    }

    static void hover(QWidget *widget)
    {
        const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
        QEnterEvent enter(centre, widget->mapTo(widget->window(), centre), widget->mapToGlobal(centre));
        QApplication::sendEvent(widget, &enter);
    }

    static void unhover(QWidget *widget)
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }

    // Sends one wheel step to a widget; the event travels up to the window unless a child takes it.
    static bool wheel(QWidget *widget, int delta)
    {
        const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
        return event.isAccepted();
    }

    // Presses a button of the next modal message box once it opens and returns its text through `text`.
    static void answerNextMessageBox(QMessageBox::StandardButton button, QString *text = nullptr, bool *done = nullptr)
    {
        AnswerNextModal<QMessageBox>([=](QMessageBox *box) {
            if (text)
                *text = box->text();
            box->button(button)->click();
            if (done)
                *done = true;
        });
    }
};
