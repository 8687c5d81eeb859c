// The event rules the editor is built on: which changes made from code raise a control's handler, and which only a
// user's action does; and when an edit counts as entered.
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/Edit.h"
#include "controls/RadioButton.h"
#include "controls/SpinEdit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// Each test builds its controls as children of the fresh widget that init makes. cleanup deletes
// that widget, which also deletes every control a test made with new, so no test sees another
// test's widgets or focus.
class EventRulesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> window;

private Q_SLOTS:
    void init() { window = std::make_unique<QWidget>(); }
    void cleanup() { window.reset(); }

    // Changing the index from code through SetItemIndex raises no Change. A pick raises one, but
    // picking the same entry again raises none. A Down key on the focused combo moves from entry 1
    // to entry 2, and that counts as a user's change.
    void comboBoxChangesOnlyByTheUser()
    {
        auto *combo = new TComboBox(window.get());
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QSignalSpy change(combo, &TComboBox::Change);
        combo->SetItemIndex(2);
        QCOMPARE(change.count(), 0);
        // The index moves from code first, so the activated signal that follows stands in for the
        // user confirming entry 1.
        combo->setCurrentIndex(1);
        Q_EMIT combo->activated(1); // a pick by the user
        QCOMPARE(change.count(), 1);
        Q_EMIT combo->activated(1); // the same entry picked again
        QCOMPARE(change.count(), 1);
        // The combo must be shown and focused so that the key click reaches it.
        combo->show();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->ItemIndex(), 2);
        QCOMPARE(change.count(), 2);
    }

    // For both kinds of control, SetChecked raises Click only when the state actually changes. For
    // the check box, true, true and false give two Clicks. For the radio buttons, checking the
    // second unchecks its sibling, which raises no Click of its own; the check on the last line
    // confirms that.
    void checkAndRadioClickOnEveryChangeOfState()
    {
        auto *check = new TCheckBox(QStringLiteral("x"), window.get());
        QSignalSpy click(check, &TCheckBox::Click);
        check->SetChecked(true);
        check->SetChecked(true);
        check->SetChecked(false);
        QCOMPARE(click.count(), 2);

        auto *first = new TRadioButton(QStringLiteral("1"), window.get());
        auto *second = new TRadioButton(QStringLiteral("2"), window.get());
        QSignalSpy firstClick(first, &TRadioButton::Click);
        QSignalSpy secondClick(second, &TRadioButton::Click);
        first->SetChecked(true);
        first->SetChecked(true);
        second->SetChecked(true); // unchecks the first without a click of its own
        QCOMPARE(firstClick.count(), 1);
        QCOMPARE(secondClick.count(), 1);
        QVERIFY(!first->Checked());
    }

    // Setting the same text twice raises Change once. The spin's spy starts after 800 is set, so
    // repeating 800 counts nothing. 12000 is clamped to 9999, which is one change. Empty text
    // reads as the lower limit 1, which is a second change.
    void editAndSpinChangeWhenTheTextChanges()
    {
        auto *edit = new TEdit(window.get());
        QSignalSpy editChange(edit, &TEdit::Change);
        edit->SetText(QStringLiteral("x"));
        edit->SetText(QStringLiteral("x"));
        QCOMPARE(editChange.count(), 1);

        auto *spin = new TSpinEdit(window.get());
        spin->SetLimits(1, 9999);
        spin->SetValue(800);
        QSignalSpy spinChange(spin, &TSpinEdit::Change);
        spin->SetValue(800);
        QCOMPARE(spinChange.count(), 0);
        spin->SetValue(12000); // brought into the limits first
        QCOMPARE(spin->Text(), QStringLiteral("9999"));
        QCOMPARE(spinChange.count(), 1);
        spin->SetText(QString());
        QCOMPARE(spin->Value(), 1); // not a number: the lower limit
        QCOMPARE(spinChange.count(), 2);
    }

    // Each row gives the text typed straight into the inner editor, the text once focus moves to
    // the other edit, and the number of Change signals that move raises. For example, 0 becomes 1
    // with one Change, while an empty field is left alone.
    void spinCorrectsOutOfLimitTextOnLeaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("afterLeaving");
        QTest::addColumn<int>("changes");
        QTest::newRow("above") << "12000"
                               << "9999" << 1;
        QTest::newRow("below") << "0"
                               << "1" << 1;
        QTest::newRow("inside") << "640"
                                << "640" << 0;
        QTest::newRow("empty stays empty") << ""
                                           << "" << 0;
    }

    // The spy starts only after typing, so it counts just the correction made on leaving, not the
    // typing itself.
    void spinCorrectsOutOfLimitTextOnLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, afterLeaving);
        QFETCH(int, changes);
        auto *spin = new TSpinEdit(window.get());
        auto *other = new TEdit(window.get());
        spin->SetLimits(1, 9999);
        // The window must be active so that moving focus to the other edit delivers a real
        // focus-out to the spin.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        spin->setFocus();
        spin->findChild<QLineEdit *>()->setText(typed);
        QCOMPARE(spin->Value(), typed.isEmpty() ? 1 : typed.toInt()); // read as typed, not corrected
        QSignalSpy change(spin, &TSpinEdit::Change);
        other->setFocus();
        QCOMPARE(spin->Text(), afterLeaving);
        QCOMPARE(change.count(), changes);
    }

    // With limits 0 and 0 the field is unbounded: -40 and 100000 are kept, and empty text reads as
    // 0 rather than as a lower limit.
    void unboundedSpinTakesAnyWholeNumber()
    {
        auto *spin = new TSpinEdit(window.get());
        spin->SetLimits(0, 0);
        spin->SetValue(-40);
        QCOMPARE(spin->Value(), -40);
        spin->SetValue(100000);
        QCOMPARE(spin->Value(), 100000);
        spin->SetText(QString());
        QCOMPARE(spin->Value(), 0);
    }

    void editEntersOnceWhetherOrNotTheWindowIsActive_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("active window") << true;
        QTest::newRow("inactive window") << false;
    }

    // Enter is counted once per control entered. A second SetFocus on the control that already has
    // focus adds nothing, and in an inactive window SetFocus still raises Enter at once.
    void editEntersOnceWhetherOrNotTheWindowIsActive()
    {
        QFETCH(bool, active);
        auto *first = new TEdit(window.get());
        auto *second = new TEdit(window.get());
        second->move(0, 40);
        QSignalSpy firstEnter(first, &TEdit::Enter);
        QSignalSpy secondEnter(second, &TEdit::Enter);
        window->show();
        if (active) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
        }
        first->SetFocus();
        first->SetFocus(); // already the window's focus control
        QCOMPARE(firstEnter.count(), 1);
        second->SetFocus();
        QCOMPARE(secondEnter.count(), 1);
        if (!active) {
            // The late activation delivers the focus again: not a new entry.
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            QCOMPARE(secondEnter.count(), 1);
        }
        QCOMPARE(firstEnter.count(), 1);
    }

    // The second edit gets focus without an Enter. Its first key raises Enter once, and both typed
    // characters still land in the text.
    void editFocusedSilentlyEntersWithItsFirstKey()
    {
        auto *first = new TEdit(window.get());
        auto *second = new TEdit(window.get());
        window->show(); // never activated: focus moves without focus events
        first->SetFocus();
        second->setFocus(Qt::TabFocusReason);
        QSignalSpy secondEnter(second, &TEdit::Enter);
        QTest::keyClicks(second, QStringLiteral("ab"));
        QCOMPARE(secondEnter.count(), 1);
        QCOMPARE(second->Text(), QStringLiteral("ab"));
    }
};

QTEST_MAIN(EventRulesTest)
#include "test_event_rules.moc"
