/*
 * Gives the main window's controls accessible names and tooltips, and keeps a notice label in the
 * menu bar's corner that clears itself after NoticeMilliseconds. It also opens menus from F10 or
 * Alt+letter. describeControls creates the notice label and its timer, so ShowNotice and Notice do
 * nothing until it has run. describeCanvas is separate because it names the labels and splitters
 * held in FLines. menuKeyPress reports whether it took the key.
 */
#include "app/DataObject.h"
#include "app/ImagePanel.h"
#include "app/MainUnit.h"
#include "controls/CheckBox.h"
#include "controls/ColorComboBox.h"
#include "controls/ComboBox.h"
#include "controls/Edit.h"
#include "controls/FontComboBox.h"
#include "controls/LineSplitter.h"
#include "controls/RadioButton.h"
#include "controls/SpinEdit.h"
#include "controls/TextLabel.h"

#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

namespace {

// How long a notice such as "Saved award.cva" stays.
constexpr int NoticeMilliseconds = 5000;
// This is set as the label's minimum width, since the corner's room is fixed once.
constexpr int NoticeWidth = 420;

// An empty name leaves the control's accessible name as it was. The tooltip is always set, and an
// empty tip clears it.
void describe(QWidget *control, const QString &name, const QString &tip)
{
    if (!name.isEmpty())
        control->setAccessibleName(name);
    control->setToolTip(tip);
}

// The letter that opens a menu with Alt: the first letter of its title. The titles stay as they are (no "&").
QChar menuLetter(const QMenu *menu)
{
    // The first letter or digit of the title, in upper case: "Edit" gives 'E'. A title with
    // neither gives a null QChar.
    for (const QChar c : menu->title()) {
        if (c.isLetterOrNumber())
            return c.toUpper();
    }
    return {};
}

} // namespace

void TMainForm::describeControls()
{
    describe(ImagePanel, QStringLiteral("Laurel"),
        QStringLiteral(
            "The laurel as it will be exported. Click a line to select it, turn the mouse wheel over a "
            "line to change its size, drag the bars between lines to set their heights and the top edge to move "
            "the lines down."));
    describe(OptionsGroupBox, QStringLiteral("General Options"), QString());
    describe(HeaderGroupBox, QStringLiteral("Individual Font Options"), QString());
    describe(MasterFontCheckBox, QString(), QStringLiteral("Set every line in the master font"));
    describe(MasterFontComboBox, QStringLiteral("Master font"),
        QStringLiteral("The font of every line while Master Font is checked"));
    describe(MasterColorCheckBox, QString(), QStringLiteral("Set every line in the master colour"));
    describe(MasterColorComboBox, QStringLiteral("Master color"),
        QStringLiteral("The colour of every line while Master Color is checked"));
    describe(LeaveStyleComboBox, QStringLiteral("Laurel leaves style"),
        QStringLiteral("The wreath: two drawings, each black on white or white on black"));
    describe(LineCountComboBox, QStringLiteral("Number of lines"),
        QStringLiteral("How many lines of text the laurel holds, 3 to 10"));
    // The control arrays are indexed from 0 while the names count lines from 1.
    for (int k = 1; k <= 10; ++k) {
        describe(LineRadioButton[k - 1], QString(), QStringLiteral("Select line %1 to format it").arg(k));
        describe(LineEdit[k - 1], QStringLiteral("Line %1 text").arg(k), QStringLiteral("The text of line %1").arg(k));
    }
    describe(SingleFontComboBox, QStringLiteral("Font"), QStringLiteral("The font of the selected line"));
    describe(SingleFontSizeSpinEdit, QStringLiteral("Font Size"),
        QStringLiteral("The size of the selected line in points; the mouse wheel over a line changes it too"));
    describe(SingleColorComboBox, QStringLiteral("Color"), QStringLiteral("The colour of the selected line"));
    describe(SingleFontStyleComboBox, QStringLiteral("Style"),
        QStringLiteral("Regular, italic, bold or bold italic for the selected line"));
    describe(SingleUnderlineCheckBox, QString(), QStringLiteral("Underline the selected line"));
    describe(SingleLetterSpacingSpinEdit, QStringLiteral("Letter Spacing"),
        QStringLiteral("Space added between the letters of the selected line, in thousandths of its size (-100 to "
                       "1000); spaced capitals read best at 100 to 200"));
    describe(SingleAllCapsButton, QStringLiteral("All Capitals"),
        QStringLiteral("Set the selected line in capitals, whatever case it is typed in"));
    describe(SingleSmallCapsButton, QStringLiteral("Small Capitals"),
        QStringLiteral("Set the selected line's small letters as small capitals"));
    describe(TopMarginSplitter, QStringLiteral("Top margin"),
        QStringLiteral("Drag to move every line down from the top of the laurel"));

    // The labels in front of the lists name them for assistive technology too.
    const std::pair<const char *, QWidget *> buddies[] = {{"Label1", LineCountComboBox}, {"Label2", SingleFontComboBox},
        {"Label3", SingleFontSizeSpinEdit}, {"Label4", SingleColorComboBox}, {"Label5", SingleFontStyleComboBox},
        {"Label16", LeaveStyleComboBox}, {"LetterSpacingLabel", SingleLetterSpacingSpinEdit}};
    for (const auto &[name, buddy] : buddies) {
        // Labels are found by object name. One that is not found is skipped, and its list keeps no
        // buddy.
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setBuddy(buddy);
    }

    // The label is a child of the menu bar, so it is deleted with the bar.
    m_notice = new QLabel(menuBar());
    m_notice->setObjectName(QStringLiteral("NoticeLabel"));
    m_notice->setAccessibleName(QStringLiteral("Notice"));
    m_notice->setContentsMargins(0, 0, 8, 0);
    // The menu bar sizes its corner once: room for a file name, whatever the notice says later.
    m_notice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_notice->setMinimumWidth(NoticeWidth);
    menuBar()->setCornerWidget(m_notice, Qt::TopRightCorner);
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    // Clearing through ShowNotice with empty text also stops the timer and updates the tooltip and
    // description.
    connect(m_noticeTimer, &QTimer::timeout, this, [this] { ShowNotice(QString()); });
}

void TMainForm::describeCanvas()
{
    // Line k is the k-th record in FLines, counted from 1. A record without a label or a splitter
    // just skips that part.
    const int count = static_cast<int>(FLines.size());
    for (int k = 1; k <= count; ++k) {
        TDataObject *record = FLines[size_t(k - 1)].get();
        if (record->TextLabel)
            describe(record->TextLabel, QStringLiteral("Line %1").arg(k),
                QStringLiteral("Line %1: click to select it, turn the mouse wheel to change its size").arg(k));
        if (record->Splitter)
            describe(record->Splitter, QStringLiteral("Bar below line %1").arg(k),
                QStringLiteral("Drag to change the height of line %1").arg(k));
    }
}

void TMainForm::ShowNotice(const QString &text)
{
    if (!m_notice)
        return;
    // A long name is shortened in its middle rather than cut off.
    m_notice->setText(m_notice->fontMetrics().elidedText(text, Qt::ElideMiddle, m_notice->contentsRect().width()));
    m_notice->setToolTip(text);
    m_notice->setAccessibleDescription(text);
    // Each new notice restarts the timer, so it stays its full five seconds even if an earlier one
    // was still showing.
    if (text.isEmpty())
        m_noticeTimer->stop();
    else
        m_noticeTimer->start(NoticeMilliseconds);
    // The alert is sent only while assistive technology is listening.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(m_notice, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

QString TMainForm::Notice() const
{
    return m_notice ? m_notice->toolTip() : QString();
}

bool TMainForm::menuKeyPress(QKeyEvent *key)
{
    QMenuBar *bar = menuBar();
    // The keypad flag is masked out, so Alt with a keypad key still counts as Alt alone.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    QMenu *open = nullptr;
    // F10 with no modifier opens the first menu that is visible and enabled.
    if (key->key() == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        for (QAction *action : bar->actions()) {
            if (action->menu() && action->isVisible() && action->isEnabled()) {
                open = action->menu();
                break;
            }
        }
    } else if (modifiers == Qt::AltModifier && !key->text().isEmpty()) {
        // The letter of the key whatever the keyboard's shift state: Alt+F and Alt+Shift+F alike.
        const QChar letter
            = key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z ? QChar(key->key()) : key->text().at(0).toUpper();
        for (QAction *action : bar->actions()) {
            if (action->menu() && action->isVisible() && action->isEnabled() && menuLetter(action->menu()) == letter) {
                open = action->menu();
                break;
            }
        }
    }
    if (!open)
        return false;
    // Making the menu's action active opens it. Returning true tells the caller the key was used.
    bar->setActiveAction(open->menuAction());
    return true;
}
