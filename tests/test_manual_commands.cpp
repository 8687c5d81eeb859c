// The user manual and the manual page against the programs themselves: the manual's table of menu commands is the
// window's menus, command for command with their keys, and its table of batch options, like corvanta-render's manual
// page, names every option of the renderer's option table and no other.
#include "MainWindowFixture.h"

#include "render/RenderCommandLine.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace {

QString readText(const QString &relativePath)
{
    QFile file(QStringLiteral(CORVANTA_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The rows of the table that starts at the first match of start, each a list of its cells' HTML.
QList<QStringList> tableRows(const QString &html, const QString &start)
{
    const qsizetype from = html.indexOf(start);
    if (from < 0)
        return {};
    const qsizetype to = html.indexOf(QLatin1String("</table>"), from);
    const QString table = html.mid(from, to - from);
    static const QRegularExpression row(
        QStringLiteral("<tr>(.*?)</tr>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(
        QStringLiteral("<td>(.*?)</td>"), QRegularExpression::DotMatchesEverythingOption);
    QList<QStringList> rows;
    for (const QRegularExpressionMatch &r : row.globalMatch(table)) {
        QStringList cells;
        for (const QRegularExpressionMatch &c : cell.globalMatch(r.captured(1)))
            cells << c.captured(1).simplified();
        if (!cells.isEmpty())
            rows << cells;
    }
    return rows;
}

QStringList captures(const QString &text, const QString &pattern)
{
    QStringList found;
    for (const QRegularExpressionMatch &m : QRegularExpression(pattern).globalMatch(text))
        found << m.captured(1);
    return found;
}

} // namespace

class ManualCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Menu, command and keys, in the menus' order.
    void manualListsTheWindowsMenuCommands()
    {
        MainWindowFixture f;
        f.open(false);
        QStringList window;
        for (QAction *menuAction : f.form->menuBar()->actions()) {
            QMenu *menu = menuAction->menu();
            if (!menu)
                continue;
            const QString menuName = menuAction->text().remove(QLatin1Char('&'));
            for (QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                QStringList keys;
                for (const QKeySequence &key : action->shortcuts())
                    keys << key.toString(QKeySequence::PortableText);
                window << QStringList {menuName, action->text().remove(QLatin1Char('&')),
                    keys.join(QLatin1String(", "))}
                              .join(QLatin1String(" | "));
            }
        }
        f.close();
        QVERIFY(window.size() >= 15);

        const QList<QStringList> rows = tableRows(
            readText(QStringLiteral("doc/manual/index.html")), QStringLiteral("<table id=\"menu-commands\">"));
        QStringList manual;
        for (const QStringList &cells : rows) {
            QVERIFY(cells.size() >= 3);
            manual << QStringList {cells.at(0), cells.at(1),
                captures(cells.at(2), QStringLiteral("<kbd>(.*?)</kbd>")).join(QLatin1String(", "))}
                          .join(QLatin1String(" | "));
        }
        QCOMPARE(manual, window);
    }

    // Every option of the renderer's table, in the user manual's table of options and in its manual page.
    void manualsDescribeEveryBatchOption()
    {
        QStringList program;
        for (const QStringList &names : RenderCommandLine::optionNames())
            program << names;
        program.sort();
        QVERIFY(program.contains(QStringLiteral("--rows")));

        const QList<QStringList> rows
            = tableRows(readText(QStringLiteral("doc/manual/index.html")), QStringLiteral("<h3>Options</h3>"));
        QStringList manual;
        for (const QStringList &cells : rows)
            manual << captures(cells.at(0), QStringLiteral("<code>(-[-a-z]*)"));
        manual.sort();
        QCOMPARE(manual, program);

        const QString page = readText(QStringLiteral("packaging/man/corvanta-render.1.in"));
        const qsizetype options = page.indexOf(QLatin1String(".SH OPTIONS"));
        QVERIFY(options > 0);
        // The manual page's entries: the first name after each .TP, and the names beside it on that line.
        QStringList described;
        const QString section = page.mid(options, page.indexOf(QLatin1String("\n.SH "), options + 1) - options);
        for (const QString &entry : captures(section, QStringLiteral("\\.TP\\n(\\.B[IR]? [^\\n]*)")))
            described << captures(entry, QStringLiteral("(?:^|[ \"])((?:\\\\-){1,2}[a-z][\\\\a-z-]*)"))
                             .replaceInStrings(QStringLiteral("\\-"), QStringLiteral("-"));
        described.sort();
        described.removeDuplicates();
        QCOMPARE(described, program);
    }
};

QTEST_MAIN(ManualCommandsTest)
#include "test_manual_commands.moc"
