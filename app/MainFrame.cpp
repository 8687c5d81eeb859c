/*
 * The main editing window of the laurel program: it lays out every control at fixed pixel
 * positions, builds the menus and their commands from one table, and routes keys, wheel turns and
 * drops through an event filter installed on the whole application. The constructor's order
 * matters: createActions makes the edit history before createHistoryActions and the remaining
 * setup use it, and FormCreate runs last, once every control exists. FormShow runs on the first
 * show only and may open a project. FStarting stays set from FormCreate until the window is
 * activated or the user first presses a key or button, turns the wheel or touches the screen;
 * while it is set, changes do not mark the caption as modified. The document's name and modified
 * flag are kept together and always rewritten through UpdateCaption.
 */
#include "app/DataObject.h"
#include "app/ImagePanel.h"
#include "app/MainUnit.h"
#include "composition/CompositionRenderer.h"
#include "composition/WreathFinish.h"
#include "controls/CheckBox.h"
#include "controls/ColorComboBox.h"
#include "controls/ComboBox.h"
#include "controls/Edit.h"
#include "controls/FontComboBox.h"
#include "controls/LineSplitter.h"
#include "controls/RadioButton.h"
#include "controls/SpinEdit.h"
#include "controls/TextLabel.h"
#include "controls/WindowFont.h"
#include "dialogs/DialogTips.h"
#include "model/CorvantaImageUnit.h"
#include "model/CorvantaLib.h"
#include "model/RecoveryStore.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QWheelEvent>

#include <functional>
#include <iterator>

namespace {

// The style list's open list shows each look as a small picture beside its name. The pictures are drawn by the
// renderer the first time their row is painted, in the look's own colours, and kept for the rest of the run: the
// window's start draws none.
class LookThumbnailDelegate : public QStyledItemDelegate
{
public:
    // The size each picture is scaled to, and also the decoration size given to the row, so the
    // row's picture is shown at 72 by 40 without being scaled again.
    static constexpr QSize ThumbnailSize {72, 40};

    using QStyledItemDelegate::QStyledItemDelegate;

    // Returns the picture for a look number, or a null pixmap for a number outside 0 to
    // WreathLookCount - 1. The picture is made from a default Composition with only wreathStyle
    // set, so it ignores the open document's settings, and it is stretched to 72 by 40 whatever
    // the renderer's aspect ratio.
    static QPixmap thumbnail(int style)
    {
        // A function-local cache with one slot per look; nothing here clears it, so later changes
        // to the document never reach a picture that has been drawn.
        static QPixmap drawn[WreathLookCount];
        if (style < 0 || style >= WreathLookCount)
            return QPixmap();
        // A null pixmap marks a look not yet drawn, so each look is rendered at most once.
        if (drawn[style].isNull()) {
            Composition look;
            look.wreathStyle = style;
            drawn[style] = QPixmap::fromImage(
                WreathImage(look).scaled(ThumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        return drawn[style];
    }

protected:
    // The row number is taken as the look number; this holds because LeaveStyleComboBox gets its
    // rows in WreathLooks order and nothing else.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->icon = QIcon(thumbnail(index.row()));
        option->decorationSize = ThumbnailSize;
        // The model has no decoration of its own, so the flag is what makes the style paint the
        // icon set above.
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

// The client area's fixed size; every geometry below is an absolute position inside it, e.g.
// OptionsGroupBox starts at x 811 and is 195 wide, ending at 1006 of the 1009.
constexpr int ClientWidth = 1009;
constexpr int ClientHeight = 641;

// The label is not kept: its parent owns it and nothing refers to it again.
QLabel *makeLabel(const QString &name, const QString &caption, QWidget *parent, const QRect &geometry)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

// The small pictures of the type controls, drawn in the window's text colour: two capital Ts (the second a small
// capital when small), or "VA" over a double arrow for letter spacing.
QPixmap typeIcon(const QWidget *owner, const QString &what)
{
    // The pixmap holds device pixels but is painted in logical ones: at a ratio of 2 it is 44 by
    // 36 pixels while the drawing below still uses a 22 by 18 grid.
    const qreal ratio = owner->devicePixelRatioF();
    QPixmap pixmap(QSize(22, 18) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = owner->palette().color(QPalette::ButtonText);
    painter.setPen(ink);
    QFont font = owner->font();
    font.setBold(true);
    // Each call sets the shared font's pixel size before drawing, so a letter's size lasts only
    // until the next call; all letters sit on a baseline at y 14.
    const auto letter = [&](qreal x, int pixels, const QString &text) {
        font.setPixelSize(pixels);
        painter.setFont(font);
        painter.drawText(QPointF(x, 14), text);
    };
    // Any value other than "spacing" draws the two Ts, with the second at 10 pixels for "small"
    // and at 14 for anything else, such as "all".
    if (what == QLatin1String("spacing")) {
        letter(3, 11, QStringLiteral("VA"));
        // The base line of the arrow at y 16.5, then one short slanted stroke at each end as the
        // arrow heads.
        painter.drawLine(QPointF(2, 16.5), QPointF(20, 16.5));
        painter.drawLine(QPointF(2, 16.5), QPointF(5, 14.5));
        painter.drawLine(QPointF(20, 16.5), QPointF(17, 14.5));
    } else {
        letter(2, 14, QStringLiteral("T"));
        letter(11, what == QLatin1String("small") ? 10 : 14, QStringLiteral("T"));
    }
    return pixmap;
}

// Returns the control with its own type, so the caller can keep a typed pointer in one expression.
template <typename Control> Control *place(Control *control, const QString &name, const QRect &geometry)
{
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

} // namespace

// The window flags leave out a maximize button, and the size constraint set below keeps the window
// from being resized.
TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    // The artwork is compiled into a static library, whose resources are registered by hand.
    Q_INIT_RESOURCE(resources);
    setObjectName(QStringLiteral("MainForm"));
    setFont(WindowFont(14));
    createControls();
    createActions();
    createHistoryActions();
    // Fixed size: the client area is exactly the layout's, the menu bar above it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Installed on the application, so every object's events pass through eventFilter first,
    // dialogs' included; the filter itself narrows most cases to widgets of this window.
    qApp->installEventFilter(this);
    // Projects dropped anywhere on the window open; the event filter sorts out what a drag carries.
    setAcceptDrops(true);
    // Tab orders are set after both the controls and the actions exist, since the chain names
    // controls made in createControls.
    setTabOrders();
    describeControls();
    // FormCreate comes last because it reads options and selects entries in controls made above.
    FormCreate();
}

// Runs before the child objects, the history among them, are deleted by QObject.
TMainForm::~TMainForm()
{
    // A window that closes normally leaves no recovery file behind; the history, a child, goes without telling us.
    discardRecoveryFile();
    // The history is deleted after this body, as a child; cutting its signals keeps historyChanged
    // from running on a window that is already half destroyed.
    m_undo->disconnect(this);
    // The records own widgets of the window: release them while the window still exists.
    FCurrentLine = nullptr;
    FHoverLabel = nullptr;
    // The two raw pointers are reset first, since they point into records that clear() destroys.
    FLines.clear();
}

// Builds every control at fixed positions and connects each one's change signal to its handler,
// passing the control as the sender.
void TMainForm::createControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    // A fixed client size combined with the layout's SetFixedSize constraint gives the window its
    // fixed size.
    client->setFixedSize(ClientWidth, ClientHeight);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    // The canvas: the wreath pictures and, docked inside it, the top margin and the line bands.
    ImagePanel = place(new TImagePanel(client), QStringLiteral("ImagePanel"), QRect(6, 7, 802, 445));
    ImagePanel->setAutoFillBackground(true);
    // Docked before every line, so that the first band starts below it.
    TopMarginSpace = new QWidget(ImagePanel);
    TopMarginSpace->setObjectName(QStringLiteral("TopMarginSpace"));
    TopMarginSpace->setAttribute(Qt::WA_TransparentForMouseEvents);
    TopMarginSpace->resize(ImagePanel->width(), 0);
    ImagePanel->Dock(TopMarginSpace, TDock::Top);
    TopMarginSplitter = new TLineSplitter(ImagePanel);
    TopMarginSplitter->setObjectName(QStringLiteral("TopMarginSplitter"));
    // The splitter asks for its allowed movement each time through the callback, and reports each
    // move as a pixel delta.
    TopMarginSplitter->SetMoveRange([this] { return topMarginMoveRange(); });
    connect(TopMarginSplitter, &TLineSplitter::Moved, this, [this](int delta) { topMarginMoved(delta); });
    // One label per look, all at the same place; ShowLeavesStyle keeps at most one visible.
    for (int i = 0; i < WreathLookCount; ++i) {
        // Object names count from 1: look 0 is LeavesImage1.
        auto *image = place(new QLabel(ImagePanel), QStringLiteral("LeavesImage%1").arg(i + 1), QRect(1, 1, 800, 443));
        // Drawn looks get their picture when shown (ShowLeavesStyle).
        if (!WreathLooks[i].drawn())
            image->setPixmap(QPixmap::fromImage(WreathPicture(i)));
        image->hide();
        LeavesImage[i] = image;
    }

    OptionsGroupBox = place(new QGroupBox(QStringLiteral(" General Options "), client),
        QStringLiteral("OptionsGroupBox"), QRect(811, 2, 195, 451));
    MasterFontCheckBox = place(new TCheckBox(QStringLiteral("Master Font"), OptionsGroupBox),
        QStringLiteral("MasterFontCheckBox"), QRect(10, 34, 163, 21));
    // Master font and master colour start switched on.
    MasterFontCheckBox->setChecked(true);
    MasterFontComboBox
        = place(new TFontComboBox(OptionsGroupBox), QStringLiteral("MasterFontComboBox"), QRect(10, 60, 175, 24));
    MasterColorCheckBox = place(new TCheckBox(QStringLiteral("Master Color"), OptionsGroupBox),
        QStringLiteral("MasterColorCheckBox"), QRect(10, 98, 175, 21));
    MasterColorCheckBox->setChecked(true);
    MasterColorComboBox
        = place(new TColorComboBox(OptionsGroupBox), QStringLiteral("MasterColorComboBox"), QRect(10, 123, 175, 22));
    MasterColorComboBox->OfferAnyColor();
    MasterColorComboBox->SetItemIndex(0);
    makeLabel(
        QStringLiteral("Label16"), QStringLiteral("Laurel Leaves Style:"), OptionsGroupBox, QRect(10, 155, 121, 16));
    LeaveStyleComboBox
        = place(new TComboBox(OptionsGroupBox), QStringLiteral("LeaveStyleComboBox"), QRect(12, 172, 177, 24));
    // Row i is look i: the thumbnail delegate and ShowLeavesStyle both take the row index as the
    // look number.
    for (const WreathLook &look : WreathLooks)
        LeaveStyleComboBox->addItem(look.displayName());
    LeaveStyleComboBox->view()->setItemDelegate(new LookThumbnailDelegate(LeaveStyleComboBox->view()));
    // A metal text finish draws every line in it, whatever Master Color says: the finish is named beside it.
    TextFinishLabel = place(new QLabel(OptionsGroupBox), QStringLiteral("TextFinishLabel"), QRect(112, 100, 76, 17));
    TextFinishLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TextFinishLabel->hide();

    makeLabel(QStringLiteral("Label1"), QStringLiteral("Number of Lines:"), client, QRect(10, 460, 100, 16));
    LineCountComboBox = place(new TComboBox(client), QStringLiteral("LineCountComboBox"), QRect(148, 455, 60, 24));
    // Eight entries, 3 to 10, so item index i stands for i + 3 lines and index 0 selects three
    // lines.
    for (int n = 3; n <= 10; ++n)
        LineCountComboBox->addItem(QString::number(n));
    LineCountComboBox->SetItemIndex(0);

    static const int rowTops[5] = {485, 516, 547, 579, 610};
    for (int k = 1; k <= 10; ++k) {
        // For example k = 7 gives row 1, top 516, radio at x 378 and edit at x 472.
        const int row = (k - 1) % 5;
        const int left = k <= 5 ? 18 : 378;
        const int editLeft = k <= 5 ? 112 : 472;
        auto *radio = place(new TRadioButton(QStringLiteral("Line %1:").arg(k), client),
            QStringLiteral("LineRadioButton%1").arg(k), QRect(left, rowTops[row], 90, row == 0 ? 20 : 21));
        // Tags hold the 1-based line number, for the handlers that receive the control.
        radio->Tag = k;
        LineRadioButton[k - 1] = radio;
        auto *edit
            = place(new TEdit(client), QStringLiteral("Line%1Edit").arg(k), QRect(editLeft, rowTops[row], 250, 24));
        edit->Tag = k;
        LineEdit[k - 1] = edit;
        connect(radio, &TRadioButton::Click, this, [this, radio] { LineRadioButton1Click(radio); });
        connect(edit, &TEdit::Enter, this, [this, edit] { Line1EditEnter(edit); });
        connect(edit, &TEdit::Change, this, [this, edit] { Line1EditChange(edit); });
    }
    LineRadioButton[0]->setChecked(true);

    HeaderGroupBox = place(new QGroupBox(QStringLiteral(" Individual Font Options "), client),
        QStringLiteral("HeaderGroupBox"), QRect(734, 456, 272, 180));
    makeLabel(QStringLiteral("Label2"), QStringLiteral("Font:"), HeaderGroupBox, QRect(15, 34, 29, 16));
    SingleFontComboBox
        = place(new TFontComboBox(HeaderGroupBox), QStringLiteral("SingleFontComboBox"), QRect(89, 30, 175, 24));
    makeLabel(QStringLiteral("Label3"), QStringLiteral("Font Size:"), HeaderGroupBox, QRect(15, 65, 65, 21));
    SingleFontSizeSpinEdit
        = place(new TSpinEdit(HeaderGroupBox), QStringLiteral("SingleFontSizeSpinEdit"), QRect(89, 60, 70, 26));
    SingleFontSizeSpinEdit->SetLimits(0, 0);
    SingleFontSizeSpinEdit->SetValue(50);
    makeLabel(QStringLiteral("Label4"), QStringLiteral("Color:"), HeaderGroupBox, QRect(15, 95, 35, 16));
    SingleColorComboBox
        = place(new TColorComboBox(HeaderGroupBox), QStringLiteral("SingleColorComboBox"), QRect(89, 90, 175, 22));
    SingleColorComboBox->OfferAnyColor();
    makeLabel(QStringLiteral("Label5"), QStringLiteral("Style:"), HeaderGroupBox, QRect(15, 122, 33, 16));
    SingleFontStyleComboBox
        = place(new TComboBox(HeaderGroupBox), QStringLiteral("SingleFontStyleComboBox"), QRect(89, 117, 175, 24));
    SingleFontStyleComboBox->addItems(
        {QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"), QStringLiteral("Bold Italic")});
    SingleFontStyleComboBox->SetItemIndex(0);
    SingleUnderlineCheckBox = place(new TCheckBox(QStringLiteral("Underline"), HeaderGroupBox),
        QStringLiteral("SingleUnderlineCheckBox"), QRect(89, 151, 119, 21));
    // Letter spacing beside the size, the capitals beside Underline.
    auto *spacingIcon = place(new QLabel(HeaderGroupBox), QStringLiteral("LetterSpacingLabel"), QRect(166, 64, 24, 18));
    spacingIcon->setPixmap(typeIcon(HeaderGroupBox, QStringLiteral("spacing")));
    SingleLetterSpacingSpinEdit
        = place(new TSpinEdit(HeaderGroupBox), QStringLiteral("SingleLetterSpacingSpinEdit"), QRect(194, 60, 70, 26));
    // Steps of 10 within MinLetterSpacing to MaxLetterSpacing, starting at 0.
    SingleLetterSpacingSpinEdit->SetLimits(MinLetterSpacing, MaxLetterSpacing);
    SingleLetterSpacingSpinEdit->setSingleStep(10);
    SingleLetterSpacingSpinEdit->SetValue(0);
    // Both capitals buttons are checkable toggles that share one click handler, which tells them
    // apart by the sender.
    const auto capsButton = [this](const QString &name, const QString &icon) {
        auto *button = new QToolButton(HeaderGroupBox);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setIcon(QIcon(typeIcon(HeaderGroupBox, icon)));
        button->setIconSize(QSize(22, 18));
        return button;
    };
    SingleAllCapsButton = capsButton(QStringLiteral("SingleAllCapsButton"), QStringLiteral("all"));
    SingleAllCapsButton->setGeometry(211, 150, 26, 24);
    SingleSmallCapsButton = capsButton(QStringLiteral("SingleSmallCapsButton"), QStringLiteral("small"));
    SingleSmallCapsButton->setGeometry(238, 150, 26, 24);

    // Each handler gets the control that changed, in the manner of a sender argument.
    connect(SingleFontComboBox, &TComboBox::Change, this, [this] { SingleFontComboBoxChange(SingleFontComboBox); });
    connect(SingleFontSizeSpinEdit, &TSpinEdit::Change, this,
        [this] { SingleFontSizeSpinEditChange(SingleFontSizeSpinEdit); });
    connect(SingleFontStyleComboBox, &TComboBox::Change, this,
        [this] { SingleFontStyleComboBoxChange(SingleFontStyleComboBox); });
    connect(SingleUnderlineCheckBox, &TCheckBox::Click, this,
        [this] { SingleUnderlineCheckBoxClick(SingleUnderlineCheckBox); });
    connect(SingleColorComboBox, &TComboBox::Change, this, [this] { SingleColorComboBoxChange(SingleColorComboBox); });
    connect(SingleLetterSpacingSpinEdit, &TSpinEdit::Change, this,
        [this] { SingleLetterSpacingSpinEditChange(SingleLetterSpacingSpinEdit); });
    connect(
        SingleAllCapsButton, &QToolButton::clicked, this, [this] { SingleCapitalsButtonClick(SingleAllCapsButton); });
    connect(SingleSmallCapsButton, &QToolButton::clicked, this,
        [this] { SingleCapitalsButtonClick(SingleSmallCapsButton); });
    connect(MasterFontCheckBox, &TCheckBox::Click, this, [this] { MasterFontCheckBoxClick(MasterFontCheckBox); });
    connect(MasterFontComboBox, &TComboBox::Change, this, [this] { MasterFontComboBoxChange(MasterFontComboBox); });
    connect(MasterColorCheckBox, &TCheckBox::Click, this, [this] { MasterColorCheckBoxClick(MasterColorCheckBox); });
    connect(MasterColorComboBox, &TComboBox::Change, this, [this] { MasterColorComboBoxChange(MasterColorComboBox); });
    connect(LeaveStyleComboBox, &TComboBox::Change, this, [this] { LeaveStyleComboBoxChange(LeaveStyleComboBox); });
    connect(LineCountComboBox, &TComboBox::Change, this, [this] { LineCountComboBoxChange(LineCountComboBox); });

    // The two colour pickers and their fonts are smaller than the window's.
    MasterColorComboBox->setFont(WindowFont(13));
    SingleColorComboBox->setFont(WindowFont(13));
    SingleColorComboBox->SetBackgroundColor(static_cast<TColor>(0xFF000000u));
}

// setTabOrder(a, b) makes b follow a, and a later call moves a widget again, so the explicit chain
// below wins over the first loop where they touch the same widgets.
void TMainForm::setTabOrders()
{
    QWidget *order[] = {HeaderGroupBox, OptionsGroupBox, LineCountComboBox};
    QWidget *previous = ImagePanel;
    for (QWidget *widget : order) {
        setTabOrder(previous, widget);
        previous = widget;
    }
    setTabOrder(SingleFontComboBox, SingleFontSizeSpinEdit);
    setTabOrder(SingleFontSizeSpinEdit, SingleColorComboBox);
    setTabOrder(SingleColorComboBox, SingleFontStyleComboBox);
    setTabOrder(SingleFontStyleComboBox, SingleUnderlineCheckBox);
    setTabOrder(SingleUnderlineCheckBox, SingleLetterSpacingSpinEdit);
    setTabOrder(SingleLetterSpacingSpinEdit, SingleAllCapsButton);
    setTabOrder(SingleAllCapsButton, SingleSmallCapsButton);
    setTabOrder(SingleSmallCapsButton, MasterFontCheckBox);
    setTabOrder(MasterFontCheckBox, MasterFontComboBox);
    setTabOrder(MasterFontComboBox, MasterColorCheckBox);
    setTabOrder(MasterColorCheckBox, MasterColorComboBox);
    setTabOrder(MasterColorComboBox, LeaveStyleComboBox);
    setTabOrder(LeaveStyleComboBox, LineCountComboBox);
    setTabOrder(LineCountComboBox, LineEdit[0]);
    setTabOrder(LineEdit[0], LineRadioButton[0]);
    previous = LineRadioButton[0];
    // For k = 1: radio 1 then radio 2, then edit 2, which becomes the link to radio 3, and so on
    // up to edit 10.
    for (int k = 1; k < 10; ++k) {
        setTabOrder(previous, LineRadioButton[k]);
        setTabOrder(LineRadioButton[k], LineEdit[k]);
        previous = LineEdit[k];
    }
}

// Options are loaded first, because FormShow reads EnvOptions to decide whether to reopen the last
// project.
void TMainForm::FormCreate()
{
    LoadEnvOptions();

    // Both pickers fill themselves with the screen font list and select entry 0 when created.
    MasterFontComboBox->SetItemIndex(0);

    // Shows look 0 and refreshes its picture and text finish, matching the combo box's first row.
    LeaveStyleComboBox->SetItemIndex(0);
    ShowLeavesStyle(0);

    UpdateMasterFontControls();
    UpdateMasterColorControls();

    // Starts with no line records; LineCountComboBoxChange in FormShow builds them.
    FLines.clear();
    FLinesCreated = true;

    // Set before the document is reset, so that nothing done while the window starts marks the
    // caption as modified.
    FStarting = true;
    // An empty name with the modified flag cleared: the caption shows the untitled form.
    setDocument(QString());
}

// Runs once, from the first showEvent, after FormCreate.
void TMainForm::FormShow()
{
    // Builds the line bands for the selected count, three at start, before a project replaces
    // them.
    LineCountComboBoxChange(this);
    LineEdit[0]->SetFocus();
    // A project given at start wins; otherwise the last project reopens only if the option is on,
    // the path is not empty and it names an existing regular file.
    if (!m_startupProject.isEmpty())
        OpenDocument(m_startupProject);
    else if (EnvOptions.OpenLastImage && !EnvOptions.LastImage.isEmpty() && QFileInfo::exists(EnvOptions.LastImage)
        && QFileInfo(EnvOptions.LastImage).isFile())
        OpenDocument(EnvOptions.LastImage);
    // Called after any opening, so the history starts from the state the window shows.
    resetHistory();
    // The question about a lost run's changes comes once the window is up.
    QTimer::singleShot(0, this, [this] { CheckRecovery(); });
}

void TMainForm::FormActivate()
{
    // Activation ends the start-up guard, so edits from here on mark the document as modified.
    FStarting = false;
}

// Only the first show centres the window and calls FormShow; later shows, for instance after a
// minimize, do only the base work.
void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (const QScreen *display = screen())
        move(display->availableGeometry().center() - frameGeometry().center() + pos());
    FormShow();
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Every activation calls FormActivate; only the first has any effect, since it just clears
    // FStarting.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// The checks run in order and the first that returns true consumes the event; events it does not
// take go on to the base filter and then to their receiver.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The start-up guard ends with the first input from the user, also where no window manager ever activates the
    // window: what is typed then is an edit like any other.
    if (FStarting && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
            FStarting = false;
            break;
        default:
            break;
        }
    }
    // The window's commands win over an edit's own key bindings (a line edit takes Ctrl+E on X11 desktops).
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The pressed keys with their modifiers, so they can be compared with the actions'
        // shortcut lists.
        const QKeySequence pressed(key->keyCombination());
        for (QAction *action : actions()) {
            if (action->shortcuts().contains(pressed)) {
                // Ignoring the override while keeping the event from the widget leaves the key to
                // the shortcut system, so the window's action runs instead of the edit's binding.
                event->ignore();
                return true;
            }
        }
    }
    // The program's dialogs get their tooltips and accessible names as they are shown.
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()
        && watched != this)
        DescribeDialogControls(static_cast<QWidget *>(watched));
    // Alt with a menu's letter and F10 open the menus; the key never reaches a line edit as text.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this && menuKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    // Enter and Down in a line's box go on to the next line's box, Up back to the one before; Tab keeps its order.
    if (event->type() == QEvent::KeyPress && lineBoxKeyPress(watched, static_cast<QKeyEvent *>(event)))
        return true;
    // Qt's shortcuts work only in the active window; where nothing activates it (no window manager) the keys still
    // reach its controls, and the commands must follow them there too.
    if (event->type() == QEvent::KeyPress && !isActiveWindow() && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction *action : actions()) {
            // The first enabled action whose shortcuts contain the pressed keys is triggered, and
            // the key goes no further.
            if (action->isEnabled() && action->shortcuts().contains(pressed)) {
                action->trigger();
                return true;
            }
        }
    }
    // A command's key never reaches the control under it, also while the command is unavailable: Ctrl+Z with
    // nothing to undo must not run a line edit's own undo.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (QAction *action : actions()) {
            // A disabled command's key is swallowed, so the widget under it never sees the key at
            // all.
            if (!action->isEnabled() && action->shortcuts().contains(pressed))
                return true;
        }
    }
    // projectDropEvent decides which drags it takes; those it refuses go on to their widget.
    if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)
        && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this && projectDropEvent(event))
        return true;
    // The window sees every wheel event over its controls before they do, and keeps those it handles.
    if (event->type() == QEvent::Wheel && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // A sideways wheel or tilt has no vertical movement: not the window's to handle.
        if (wheel->angleDelta().y() == 0)
            return QMainWindow::eventFilter(watched, event);
        bool handled = false;
        // The position is in the coordinates of the widget under the pointer, not of the window;
        // handled comes back true when the window used the turn.
        FormMouseWheel(this, wheel->modifiers(), wheel->angleDelta().y(), wheel->position().toPoint(), handled);
        if (handled) {
            wheel->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Returns true when the key was one of the line-box keys pressed in a line edit, even when no
// other box gets focus.
bool TMainForm::lineBoxKeyPress(QObject *watched, const QKeyEvent *key)
{
    // Any modifier except the keypad one stops the handling, so Shift+Enter or Ctrl+Down reach the
    // edit as usual, while the keypad's Enter counts like Return.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -1;
        break;
    default:
        return false;
    }
    for (int k = 0; k < EditorDocument::MaxLines; ++k) {
        if (LineEdit[k] != watched)
            continue;
        // Down in the third box (k = 2) gives next = 3, and FocusLineEdit takes 1-based numbers,
        // so box 4 gets focus; at the first or last box, or before a disabled box, focus stays put
        // but the key is still consumed.
        const int next = k + step;
        if (next >= 0 && next < EditorDocument::MaxLines && LineEdit[next]->isEnabled())
            FocusLineEdit(next + 1);
        return true;
    }
    return false;
}

// Codes 1 to WreathFinishCount - 1 count as metal; 0, negative or larger codes clear the label's
// text, tip and accessible name and hide it.
void TMainForm::showTextFinish(int finishCode)
{
    const bool metal = finishCode > 0 && finishCode < WreathFinishCount;
    const QString title = metal ? WreathFinishTitle(WreathFinish(finishCode)) : QString();
    TextFinishLabel->setText(title);
    TextFinishLabel->setToolTip(metal
            ? QStringLiteral("The text is drawn in %1 (Tools > Wreath...), not in the line colours").arg(title)
            : QString());
    TextFinishLabel->setAccessibleName(metal ? QStringLiteral("Text finish %1").arg(title) : QString());
    TextFinishLabel->setVisible(metal);
}

// FormCloseQuery sets canClose; the window closes only if it comes back true.
void TMainForm::closeEvent(QCloseEvent *event)
{
    bool canClose = false;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

// A Style outside the looks' range hides every picture; refreshWreathPicture then also leaves
// everything as it is.
void TMainForm::ShowLeavesStyle(int Style)
{
    for (int i = 0; i < WreathLookCount; ++i)
        LeavesImage[i]->setVisible(i == Style);
    refreshWreathPicture(Style);
    refreshTextFinish(Style);
}

void TMainForm::refreshTextFinish(int style)
{
    // The document's composition with its style replaced by the one being shown, so the labels
    // follow the chosen look even before the document holds it.
    Composition shown = m_document.composition(Composition::Layout::Editing, 0, ImagePanel->palette());
    shown.wreathStyle = style;
    const QColor paper = WreathPaper(shown);
    // Each line's label gets the finish and the paper colour worked out for that look.
    for (const auto &record : FLines)
        record->TextLabel->SetTextFinish(shown.textFinish, paper);
}

// Redraws the shown look's picture from the document's current composition; looks for which
// WreathLookOf gives nothing keep the pixmap their label already has.
void TMainForm::refreshWreathPicture(int style)
{
    if (!WreathLookOf(style))
        return;
    // The picture the renderer draws under the text, so that the canvas and the export capture agree.
    Composition wreath = m_document.composition(Composition::Layout::Editing, 0, ImagePanel->palette());
    wreath.wreathStyle = style;
    // Without lines the picture holds the wreath alone; the text is drawn by the line labels above
    // it.
    wreath.lines.clear();
    const QImage picture = WreathImage(wreath);
    QLabel *label = LeavesImage[style];
    // An unchanged cache key means the same image, so the pixmap is not replaced; a label that
    // never had a key reads as 0.
    if (label->property("wreathKey").toLongLong() != picture.cacheKey()) {
        label->setPixmap(QPixmap::fromImage(picture));
        label->setProperty("wreathKey", picture.cacheKey());
    }
}

// An empty name gives "Corvanta - Untitled", a lone "*" gives "Corvanta - Untitled*", and any
// other name is shown as it is, so "Oak*" gives "Corvanta - Oak*".
void TMainForm::UpdateCaption(const QString &Name)
{
    if (Name.isEmpty())
        setWindowTitle(QStringLiteral("Corvanta - %1").arg(QStringLiteral("Untitled")));
    else if (Name == QLatin1String("*"))
        setWindowTitle(QStringLiteral("Corvanta - %1*").arg(QStringLiteral("Untitled")));
    else
        setWindowTitle(QStringLiteral("Corvanta - %1").arg(Name));
}

void TMainForm::MarkModified()
{
    // Changes made while the window fills its own controls are not user edits, so they create no
    // history step.
    if (FUpdatingControls)
        return;
    // The change becomes a step of the edit history, whose clean state sets the marker (historyChanged).
    recordEdit();
}

void TMainForm::AppendModifiedMarker()
{
    // Once set, the flag stays set until setDocument clears it, and nothing is marked while
    // FStarting holds.
    if (m_modified || FStarting)
        return;
    m_modified = true;
    UpdateCaption(DocumentName());
}

// Gives the window a new name and clears the modified flag; an empty name is the untitled
// document.
void TMainForm::setDocument(const QString &fileName)
{
    FDocumentName = fileName;
    m_modified = false;
    UpdateCaption(DocumentName());
}

// Removes one trailing asterisk only: "Oak*" becomes "Oak", "Oak**" becomes "Oak*", and "*"
// becomes empty.
QString TMainForm::StripModifiedMarker(const QString &Name)
{
    return Name.endsWith(QLatin1Char('*')) ? Name.chopped(1) : Name;
}

void TMainForm::createActions()
{
    // The edit history comes first: its own undo and redo actions are rows of the table below.
    m_undo = new QUndoStack(this);
    m_undo->setObjectName(QStringLiteral("UndoStack"));
    connect(m_undo, &QUndoStack::indexChanged, this, [this] { historyChanged(); });
    connect(m_undo, &QUndoStack::cleanChanged, this, [this] { historyChanged(); });

    // The values index the menus array, so their order must match menuNames.
    enum MenuIndex { FileMenu, EditMenu, ViewMenu, ToolsMenu, HelpMenu };
    // Every command of the window, in menu order: its action's name and caption, its menu and the separator above it,
    // its keys, its icon (from the desktop's theme, or our own), the tip that explains it, and what it runs. A row
    // without a slot is a submenu; a row with make takes an action made elsewhere (the history's, whose captions
    // follow its steps: "Undo Font Size").
    struct Command
    {
        QAction **slot;
        const char *name;
        const char *caption;
        MenuIndex menu;
        const char *separatorAbove;
        QList<QKeySequence> keys;
        const char *themeIcon;
        const char *ownIcon;
        const char *tip;
        std::function<void()> run;
        std::function<QAction *()> make;
    };
    const Command commands[] = {
        {&NewAction, "NewAction", "New", FileMenu, nullptr, {QKeySequence(Qt::CTRL | Qt::Key_N)}, "document-new",
            nullptr, "Start a new three-line laurel", [this] { NewActionExecute(NewAction); }, {}},
        {&NewFromTemplateAction, "NewFromTemplateAction", "New from Template...", FileMenu, nullptr, {}, nullptr,
            nullptr, "Start a new laurel from a professionally set template",
            [this] { NewFromTemplateActionExecute(NewFromTemplateAction); }, {}},
        {&OpenAction, "OpenAction", "Open...", FileMenu, nullptr, {QKeySequence(Qt::CTRL | Qt::Key_O)}, "document-open",
            "open", "Open a project", [this] { OpenActionExecute(OpenAction); }, {}},
        {nullptr, "OpenRecent1", "Open Recent", FileMenu, nullptr, {}, nullptr, nullptr, nullptr, {}, {}},
        {&SaveAction, "SaveAction", "Save", FileMenu, "N1", {QKeySequence(Qt::CTRL | Qt::Key_S)}, "document-save",
            "save", "Save the project", [this] { SaveActionExecute(SaveAction); }, {}},
        {&SaveAsAction, "SaveAsAction", "Save As...", FileMenu, nullptr, {}, "document-save-as", "save-as",
            "Save the project under a new name", [this] { SaveAsActionExecute(SaveAsAction); }, {}},
        {&ExitAction, "ExitAction", "Exit", FileMenu, "N2",
            {QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)}, "application-exit", "exit",
            "Close Corvanta", [this] { ExitActionExecute(ExitAction); }, {}},
        {&UndoAction, "UndoAction", nullptr, EditMenu, nullptr, {QKeySequence(Qt::CTRL | Qt::Key_Z)}, "edit-undo",
            nullptr, "Take back the last edit", {}, [this] { return m_undo->createUndoAction(this); }},
        {&RedoAction, "RedoAction", nullptr, EditMenu, nullptr,
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}, "edit-redo", nullptr,
            "Make the edit taken back again", {}, [this] { return m_undo->createRedoAction(this); }},
        {&PreviewAction, "PreviewAction", "Preview", ViewMenu, nullptr, {QKeySequence(Qt::Key_F5)},
            "document-print-preview", "preview", "Show the laurel without the bars between its lines",
            [this] {
                // Preview's check mark is set by its handler alone: the one the action has just set is taken back.
                {
                    // The blocker keeps the reset from sending the action's own signals again;
                    // with the mark back as it was, the handler sets it.
                    const QSignalBlocker blocker(PreviewAction);
                    PreviewAction->setChecked(!PreviewAction->isChecked());
                }
                PreviewActionExecute(PreviewAction);
            },
            {}},
        {&ExportAction, "ExportAction", "Export", ToolsMenu, nullptr, {QKeySequence(Qt::CTRL | Qt::Key_E)},
            "document-export", "export", "Export the laurel as a JPEG, BMP or GIF picture",
            [this] { ExportActionExecute(ExportAction); }, {}},
        {&PrintExportAction, "PrintExportAction", "Export for Print and Web...", ToolsMenu, nullptr,
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)}, "document-export", "export",
            "Export the laurel drawn afresh at any size as PNG, SVG, PDF or JPEG",
            [this] { PrintExportActionExecute(PrintExportAction); }, {}},
        {&AnimationExportAction, "AnimationExportAction", "Export Animation...", ToolsMenu, nullptr, {},
            "video-x-generic", nullptr,
            "Export the laurel as a clip that grows, fades in or shines: ProRes, VP9, H.264 or PNG frames",
            [this] { AnimationExportActionExecute(AnimationExportAction); }, {}},
        {&FitLinesAction, "FitLinesAction", "Fit Lines to Wreath", ToolsMenu, "N6", {}, nullptr, nullptr,
            "Shrink each line that is wider than the laurel until it fits",
            [this] { FitLinesActionExecute(FitLinesAction); }, {}},
        {&BalanceLinesAction, "BalanceLinesAction", "Balance Lines", ToolsMenu, nullptr, {}, nullptr, nullptr,
            "Centre the lines in the wreath with even gaps between them",
            [this] { BalanceLinesActionExecute(BalanceLinesAction); }, {}},
        {&WreathAction, "WreathAction", "Wreath...", ToolsMenu, "N4", {}, "preferences-desktop-theme", nullptr,
            "Choose the wreath's look, colours and finish", [this] { WreathActionExecute(WreathAction); }, {}},
        {&OptionsAction, "OptionsAction", "Options", ToolsMenu, nullptr, {QKeySequence(Qt::CTRL | Qt::Key_F12)},
            "preferences-system", "options", "Set the default folder and whether the last project reopens",
            [this] { OptionsActionExecute(OptionsAction); }, {}},
        {&OnlineHelpAction, "OnlineHelpAction", "Online Help", HelpMenu, nullptr, {QKeySequence(Qt::Key_F1)},
            "help-contents", "help", "Open the user manual", [this] { OnlineHelpActionExecute(OnlineHelpAction); }, {}},
        {&AboutAction, "AboutAction", "About Corvanta", HelpMenu, "N3", {}, "help-about", "about",
            "Show the program's version", [this] { AboutActionExecute(AboutAction); }, {}},
    };

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const std::pair<const char *, const char *> menuNames[]
        = {{"File", "File1"}, {"Edit", "Edit1"}, {"View", "View1"}, {"Tools", "Tools1"}, {"Help", "Help1"}};
    // Filled in menuNames order, so menus[FileMenu] is File and so on.
    QMenu *menus[std::size(menuNames)] = {};
    for (size_t i = 0; i < std::size(menuNames); ++i) {
        menus[i] = bar->addMenu(QLatin1String(menuNames[i].first));
        menus[i]->setObjectName(QLatin1String(menuNames[i].second));
    }
    for (const Command &command : commands) {
        QMenu *menu = menus[command.menu];
        // The separator gets the row's name, so it can be found by that name.
        if (command.separatorAbove)
            menu->addSeparator()->setObjectName(QLatin1String(command.separatorAbove));
        // The row without a slot becomes the Open Recent submenu, kept in m_recentMenu; it gets no
        // action and no handler.
        if (!command.slot) {
            m_recentMenu = menu->addMenu(QLatin1String(command.caption));
            m_recentMenu->setObjectName(QLatin1String(command.name));
            continue;
        }
        // The Undo and Redo rows take the history's own actions, whose text the stack updates with
        // each step, so their null captions are never read.
        QAction *action = command.make ? command.make() : new QAction(QLatin1String(command.caption), this);
        action->setObjectName(QLatin1String(command.name));
        if (command.themeIcon) {
            QIcon own;
            // Own icons are loaded from resources at 16 and 32 pixels and used only when the
            // desktop's theme lacks the named icon.
            if (command.ownIcon) {
                own.addFile(QStringLiteral(":/icons/%1.png").arg(QLatin1String(command.ownIcon)), QSize(16, 16));
                own.addFile(QStringLiteral(":/icons/%1@2x.png").arg(QLatin1String(command.ownIcon)), QSize(32, 32));
                // Only commands with icons of our own show them in their menus.
                action->setIconVisibleInMenu(true);
            }
            action->setIcon(QIcon::fromTheme(QLatin1String(command.themeIcon), own));
        }
        // A window-wide context: the keys work from any control in the window while it is active,
        // and eventFilter covers the inactive case.
        action->setShortcuts(command.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // "Save the project (Ctrl+S)": a command's tip names its key, as the desktop writes it.
        const QString tip = QLatin1String(command.tip);
        // Only the first key is named, so Exit's tip names Alt+X and Redo's names Ctrl+Shift+Z.
        const QString keys = action->shortcut().toString(QKeySequence::NativeText);
        action->setToolTip(keys.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(tip, keys));
        action->setStatusTip(tip);
        action->setWhatsThis(tip);
        // Added to the window as well as the menu, so that actions() in eventFilter finds every
        // command by its keys.
        addAction(action);
        menu->addAction(action);
        // Rows with make have no run: the history's actions already undo and redo through the
        // stack.
        if (command.run)
            connect(action, &QAction::triggered, this, [run = command.run] { run(); });
        *command.slot = action;
    }
    // Made checkable only after it exists, since every action is built in the loop above.
    PreviewAction->setCheckable(true);
}
