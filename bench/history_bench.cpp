// Autosave and typing with the edit history on, measured through the real window (offscreen, main thread):
//   history_bench [repeats]
// prints the time of one autosave of a ten-line composition, and the longest time a key press takes while typing
// 200 characters with autosave on (the autosave waiting for a pause, as in use, and firing after every key as the
// worst case).
#include "app/MainUnit.h"
#include "controls/ComboBox.h"
#include "controls/Edit.h"
#include "controls/SpinEdit.h"
#include "model/CorvantaType.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures
{
    double median = 0, p95 = 0, max = 0;
};

Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back()};
}

void pick(TComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// Ten lines of text, each with a size, style and colour of its own.
void fillComposition(TMainForm &form)
{
    pick(form.findChild<TComboBox *>(QStringLiteral("LineCountComboBox")), 7);
    for (int k = 1; k <= 10; ++k) {
        form.FocusLineEdit(k);
        form.findChild<TEdit *>(QStringLiteral("Line%1Edit").arg(k))
            ->setText(QStringLiteral("Festival line %1").arg(k));
        auto *size = form.findChild<TSpinEdit *>(QStringLiteral("SingleFontSizeSpinEdit"))->findChild<QLineEdit *>();
        size->selectAll();
        size->setText(QString::number(12 + k));
        pick(form.findChild<TComboBox *>(QStringLiteral("SingleFontStyleComboBox")), k % 4);
    }
}

double typeAndMeasure(TMainForm &form, TEdit *edit, int keys)
{
    double longest = 0;
    QElapsedTimer frame;
    for (int i = 0; i < keys; ++i) {
        frame.start();
        QTest::keyClick(edit, char('a' + i % 26));
        QCoreApplication::processEvents();
        longest = std::max(longest, frame.nsecsElapsed() / 1e6);
    }
    (void)form;
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir dir;
    InitializeSettingsStore(dir.filePath(QStringLiteral("corvanta.ini")));
    {
        TMainForm form;
        form.EnableRecovery(dir.filePath(QStringLiteral("recovery")), 3000);
        form.show();
        form.activateWindow();
        (void)QTest::qWaitForWindowActive(&form);
        fillComposition(form);

        std::vector<double> autosaves;
        QElapsedTimer timer;
        for (int i = 0; i < repeats; ++i) {
            timer.start();
            if (!form.AutosaveNow()) {
                std::fputs("autosave failed\n", stderr);
                return 1;
            }
            autosaves.push_back(timer.nsecsElapsed() / 1e6);
        }
        const Figures save = figuresOf(autosaves);
        std::printf("autosave, ten lines (%d runs): median %.3f ms, p95 %.3f ms, max %.3f ms\n", repeats, save.median,
            save.p95, save.max);

        // Every glyph drawn once before, as after a minute of use: the first of each costs the font engine alone.
        form.FocusLineEdit(4);
        typeAndMeasure(form, form.findChild<TEdit *>(QStringLiteral("Line4Edit")), 26);
        auto *edit = form.findChild<TEdit *>(QStringLiteral("Line5Edit"));
        form.FocusLineEdit(5);
        const double typing = typeAndMeasure(form, edit, 200);
        std::printf("typing 200 characters, autosave after a pause: longest key %.3f ms\n", typing);
        form.EnableRecovery(dir.filePath(QStringLiteral("recovery")), 0);
        const double worst = typeAndMeasure(form, edit, 200);
        std::printf("typing 200 characters, autosave after every key: longest key %.3f ms\n", worst);
    }
    FinalizeSettingsStore();
    return 0;
}
