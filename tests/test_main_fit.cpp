// Lines too wide for the laurel in the window: the marks on their edits and buttons, Fit Lines to Wreath and Balance
// Lines as single undoable edits.
#include "FileAnswers.h"
#include "MainWindowFixture.h"

#include "composition/CompositionRenderer.h"
#include "composition/TextFit.h"
#include "composition/WreathLooks.h"
#include "controls/FileDialogs.h"
#include "dialogs/PrintExportDialog.h"
#include "dialogs/SaveImageUnit.h"

#include <QCheckBox>
#include <QColorSpace>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QUndoStack>

namespace {

const QString LongText = QStringLiteral("THE GRAND JURY PRIZE OF THE FESTIVAL");

// Types into line k's edit as the user does: the line is selected first.
void setLineText(MainWindowFixture &f, int k, const QString &text)
{
    f.form->SelectLine(k);
    f.edit(k)->setText(text);
}

// The overshoot of line k (1-based) as the export draws the window's composition.
int exportedOvershoot(const MainWindowFixture &f, int k)
{
    Composition composition = f.form->ShownComposition();
    composition.layout = Composition::Layout::Preview;
    return LineOvershoot(composition, k - 1);
}

} // namespace

class TestMainFit : public QObject
{
    Q_OBJECT

private slots:
    void marksFollowTheText_data();
    void marksFollowTheText();
    void fitIsOneEdit();
    void balanceIsOneEdit();
    void exportDialogsWarn();
};

void TestMainFit::marksFollowTheText_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("line");
    for (int style = 0; style < WreathLookCount; ++style) {
        QTest::addRow("look %d, 3 lines", style) << style << 3 << 2;
        QTest::addRow("look %d, 10 lines", style) << style << 10 << 10;
    }
}

// Typing a line too wide marks its edit and button with the overshoot; shortening it again takes the marks away and
// gives the controls their own tips back.
void TestMainFit::marksFollowTheText()
{
    QFETCH(int, style);
    QFETCH(int, count);
    QFETCH(int, line);
    MainWindowFixture f;
    f.open(false);
    MainWindowFixture::pick(f.child<TComboBox>(QStringLiteral("LeaveStyleComboBox")), style);
    f.setLineCount(count);
    const QString plainTip = f.edit(line)->toolTip();
    // The tenth line lies below the foot of some laurels: there it is too wide only for the picture.
    setLineText(
        f, line, count == 10 ? LongText + QStringLiteral(" FOR THE BEST DEBUT FEATURE IN CANNES 2026") : LongText);
    const int overshoot = exportedOvershoot(f, line);
    QVERIFY(overshoot > 0);
    QCOMPARE(f.form->LineOvershoots().value(line - 1), overshoot);
    for (QWidget *control : {static_cast<QWidget *>(f.edit(line)), static_cast<QWidget *>(f.radio(line))}) {
        QVERIFY2(control->toolTip().startsWith(
                     QStringLiteral("Line %1 is wider than the laurel by %2 px").arg(line).arg(overshoot)),
            qPrintable(control->toolTip()));
        QVERIFY(control->styleSheet().contains(QLatin1String("#d00000")));
    }
    QVERIFY(f.edit(1)->styleSheet().isEmpty());
    setLineText(f, line, QStringLiteral("GOLD"));
    QCOMPARE(f.form->LineOvershoots().value(line - 1), 0);
    QCOMPARE(f.edit(line)->toolTip(), plainTip);
    QVERIFY(f.edit(line)->styleSheet().isEmpty() && f.radio(line)->styleSheet().isEmpty());
    if (style == 0) {
        // A line too large to show anything is marked as well.
        f.form->SelectLine(line);
        MainWindowFixture::typeInto(f.sizeBox(), QStringLiteral("1000"));
        QCOMPARE(f.edit(line)->toolTip(), QStringLiteral("Line %1 shows nothing at this size").arg(line));
        QVERIFY(f.radio(line)->styleSheet().contains(QLatin1String("#d00000")));
    }
    f.close();
}

// Fit Lines to Wreath shrinks every line by one factor when some are too wide, as one step that Undo takes back whole.
void TestMainFit::fitIsOneEdit()
{
    MainWindowFixture f;
    f.open(false);
    setLineText(f, 1, LongText);
    setLineText(f, 3, LongText + QStringLiteral(" 2026"));
    setLineText(f, 2, QStringLiteral("GOLD"));
    QVERIFY(exportedOvershoot(f, 1) > 0 && exportedOvershoot(f, 3) > 0);
    const int sizes[] = {f.docLine(1).fontSize, f.docLine(2).fontSize, f.docLine(3).fontSize};
    QUndoStack *stack = f.form->UndoStack();
    const int steps = stack->index();
    f.action("FitLinesAction")->trigger();
    QCOMPARE(stack->index(), steps + 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Fit Lines to Wreath"));
    QCOMPARE(f.form->LineOvershoots(), (QList<int> {0, 0, 0}));
    QVERIFY(f.docLine(1).fontSize < sizes[0] && f.docLine(3).fontSize < sizes[2]);
    QCOMPARE(f.docLine(2).fontSize, f.docLine(1).fontSize);
    QVERIFY(f.edit(1)->styleSheet().isEmpty());
    // Nothing more to fit: no step.
    f.action("FitLinesAction")->trigger();
    QCOMPARE(stack->index(), steps + 1);
    stack->undo();
    QCOMPARE(f.docLine(1).fontSize, sizes[0]);
    QCOMPARE(f.docLine(3).fontSize, sizes[2]);
    QVERIFY(f.form->LineOvershoots().at(0) > 0);
    QVERIFY(!f.edit(1)->styleSheet().isEmpty());
    stack->redo();
    QCOMPARE(f.form->LineOvershoots(), (QList<int> {0, 0, 0}));
    f.close();
}

// Balance Lines sets the bands the composition asks for, in the editing layout and in the preview, as one step.
void TestMainFit::balanceIsOneEdit()
{
    for (bool preview : {false, true}) {
        MainWindowFixture f;
        f.open(false);
        f.setLineCount(5);
        for (int k = 1; k <= 5; ++k)
            setLineText(f, k, QStringLiteral("Line %1").arg(k));
        if (preview)
            f.action("PreviewAction")->trigger();
        const Composition before = f.form->ShownComposition();
        const QList<int> wanted = BalancedBandHeights(before);
        Composition measured = before;
        measured.layout = Composition::Layout::Preview;
        const int wantedMargin = BalanceBands(measured).topMargin;
        QVERIFY(wantedMargin > 0);
        QUndoStack *stack = f.form->UndoStack();
        const int steps = stack->index();
        f.action("BalanceLinesAction")->trigger();
        QCOMPARE(stack->index(), steps + 1);
        QCOMPARE(stack->undoText(), QStringLiteral("Balance Lines"));
        const Composition after = f.form->ShownComposition();
        for (int k : {0, 1, 2, 4})
            QCOMPARE(after.lines.at(k).bandHeight, wanted.at(k));
        QVERIFY(after.places().bands != before.places().bands);
        // The block moves down in the window as in the batch: the canvas's first band starts below the margin.
        QCOMPARE(after.topMargin, wantedMargin);
        QCOMPARE(f.label(1)->y(), after.places().bands.at(0).top() - Composition::Canvas.top());
        stack->undo();
        QCOMPARE(f.form->ShownComposition().places().bands, before.places().bands);
        QCOMPARE(f.form->Document().topMargin, 0);
        QCOMPARE(f.label(1)->y(), 0);
        f.close();
    }
}

// Both export dialogs name the lines too wide for the laurel and still save; Export for Print and Web shrinks them in
// the picture when asked, leaving the window's lines as they are. A laurel that fits shows no warning.
void TestMainFit::exportDialogsWarn()
{
    MainWindowFixture f;
    f.open();
    FileAnswers::ClearAnswers();
    setLineText(f, 2, LongText);
    const int overshoot = exportedOvershoot(f, 2);
    QVERIFY(overshoot > 0);
    const QString warning = QStringLiteral("Too wide for the laurel: line 2 by %1 px.").arg(overshoot);

    bool ran = false;
    AnswerNextModal<TSaveImageForm>([&](TSaveImageForm *dialog) {
        ran = true;
        QVERIFY(dialog->OverflowLabel && dialog->OverflowLabel->isVisible());
        QCOMPARE(dialog->OverflowLabel->text(), warning);
        QCOMPARE(dialog->size(), QSize(366, 391 + 36));
        QVERIFY(dialog->SaveButton->isEnabled());
        dialog->reject();
    });
    f.form->ExportImage();
    QVERIFY(ran);

    const QString file = f.dir->filePath(QStringLiteral("fitted.png"));
    ran = false;
    AnswerNextModal<TPrintExportDialog>([&](TPrintExportDialog *dialog) {
        ran = true;
        QVERIFY(dialog->OverflowLabel->isVisible());
        QCOMPARE(dialog->OverflowLabel->text(), warning);
        QVERIFY(!dialog->FitCheckBox->isChecked());
        dialog->FitCheckBox->setChecked(true);
        QVERIFY(dialog->OverflowLabel->isHidden());
        dialog->FormatComboBox->setCurrentIndex(0);
        dialog->UnitComboBox->setCurrentIndex(0);
        dialog->LockCheckBox->setChecked(false);
        dialog->WidthSpinBox->setValue(800);
        dialog->HeightSpinBox->setValue(443);
        FileAnswers::SetNextAnswer(file);
        dialog->SaveButton->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    });
    f.form->PrintExportActionExecute();
    QVERIFY(ran);
    // The picture holds the shrunk line, inside the laurel; the window keeps its own.
    // The file is tagged sRGB; the pixels are compared as they are.
    QImage picture(file);
    picture.setColorSpace(QColorSpace());
    QCOMPARE(picture.size(), QSize(800, 443));
    Composition fitted = f.form->ShownComposition();
    fitted.layout = Composition::Layout::Preview;
    QVERIFY(FitLines(fitted).contains(1));
    CompositionRenderOptions options;
    options.background = CompositionRenderOptions::Background::Transparent;
    options.wreath = CompositionRenderOptions::Wreath::Vector;
    options.textAsPaths = true;
    QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32),
        RenderComposition(fitted, 1.0, options).convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(exportedOvershoot(f, 2), overshoot);

    setLineText(f, 2, QStringLiteral("GOLD"));
    ran = false;
    AnswerNextModal<TSaveImageForm>([&](TSaveImageForm *dialog) {
        ran = true;
        QVERIFY(!dialog->OverflowLabel);
        QCOMPARE(dialog->size(), QSize(366, 391));
        dialog->reject();
    });
    f.form->ExportImage();
    QVERIFY(ran);
    ran = false;
    AnswerNextModal<TPrintExportDialog>([&](TPrintExportDialog *dialog) {
        ran = true;
        QVERIFY(dialog->OverflowLabel->isHidden());
        dialog->reject();
    });
    f.form->PrintExportActionExecute();
    QVERIFY(ran);
    FileAnswers::ClearAnswers();
    f.close();
}

QTEST_MAIN(TestMainFit)
#include "test_main_fit.moc"
