/*
 * Tests two canvas controls, a text label and a line splitter, with Qt Test, each against a fresh
 * 800x445 parent window that init creates and cleanup destroys. Most visual checks render a
 * control or the window into an image and use inkRect to find the pixels that differ from a known
 * fill colour. The label tests cover the point-to-pixel size conversion, where the caption's ink
 * lands, the enter, leave and click signals, and letting wheel events pass through. The splitter
 * tests cover its fixed height and cursor, and a drag bar that follows the pointer within the
 * range from SetMoveRange and reports the clamped delta through Moved on release.
 */
#include "controls/LineSplitter.h"
#include "controls/TextLabel.h"
#include "model/ColorTable.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// Bounding box of every pixel that differs from the fill colour.
QRect inkRect(const QImage &image, QColor fill)
{
    // Starts as a null rectangle, and uniting a null rectangle with a pixel gives that pixel, so
    // the result stays empty only when every pixel matches the fill.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The match is exact, so any antialiased edge pixel counts as ink.
            if (image.pixelColor(x, y) != fill)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

class TestCanvasControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pixelSize_data();
    void pixelSize();
    void captionCentredFromTheTop();
    void whatIsDrawn_data();
    void whatIsDrawn();
    void labelPointerSignals();
    void labelClick_data();
    void labelClick();
    void labelPassesWheelToWindow();

    void splitterLooks();
    void splitterDrag_data();
    void splitterDrag();
    void escapeCancelsDrag();

private:
    QImage renderLabel(TTextLabel &label);
    // Parent of every control under test; it is rebuilt for each test function and data row, so
    // palette changes and child widgets never carry over between tests.
    std::unique_ptr<QWidget> m_window;
};

void TestCanvasControls::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 445);
}

void TestCanvasControls::cleanup()
{
    m_window.reset();
}

QImage TestCanvasControls::renderLabel(TTextLabel &label)
{
    // The white fill lets inkRect with white pick out only what the label paints. With empty
    // render flags neither the window background nor any children are drawn.
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

void TestCanvasControls::pixelSize_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pixels");
    // Points times dpi over 72: 50 * 96 / 72 = 66.67, which rounds to 67, and 15 * 96 / 72 = 20
    // exactly.
    QTest::newRow("50 pt at 96 dpi") << 50 << 96 << 67;
    QTest::newRow("15 pt at 96 dpi") << 15 << 96 << 20;
    // 3 * 108 / 72 = 4.5 is expected to give 4, and on the next row 1.5 is expected to give 2, so
    // exact halves go to the even neighbour.
    QTest::newRow("half rounds to even, down") << 3 << 108 << 4;
    QTest::newRow("half rounds to even, up") << 1 << 108 << 2;
    QTest::newRow("zero") << 0 << 96 << 0;
    // The exact result exceeds int, so the expected value saturates at the maximum instead of
    // wrapping.
    QTest::newRow("no overflow") << std::numeric_limits<int>::max() << 96 << std::numeric_limits<int>::max();
}

void TestCanvasControls::pixelSize()
{
    QFETCH(int, points);
    QFETCH(int, dpi);
    QFETCH(int, pixels);
    QCOMPARE(TTextLabel::PixelSizeFor(points, dpi), pixels);
}

void TestCanvasControls::captionCentredFromTheTop()
{
    TTextLabel label(m_window.get());
    label.setGeometry(0, 0, 800, 146);
    label.SetFontName(QStringLiteral("DejaVu Sans"));
    label.SetFontSize(50);
    label.SetFontColor(0x000000FF);
    label.SetCaption(QStringLiteral("HH"));

    // tightBoundingRect is measured from the baseline with a negative top, and the baseline sits
    // one ascent below the label's top edge, so the ink should start at ascent plus glyphs.top().
    const QRect ink = inkRect(renderLabel(label), Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(TTextLabel::PixelSizeFor(50, label.logicalDpiY()));
    const QFontMetrics metrics(font);
    const QRect glyphs = metrics.tightBoundingRect(QStringLiteral("HH"));

    QVERIFY(!ink.isEmpty());
    // The label is 800 wide, so a horizontally centred caption has its centre near x = 400, within
    // two pixels.
    QVERIFY2(qAbs(ink.center().x() - 400) <= 2, qPrintable(QString::number(ink.center().x())));
    // Laid out from the top edge: the capitals start where the ascent puts them, not in the middle of the band.
    QVERIFY2(qAbs(ink.top() - (metrics.ascent() + glyphs.top())) <= 1, qPrintable(QString::number(ink.top())));
    QVERIFY(qAbs(ink.height() - glyphs.height()) <= 1);
    // Three pixels in from the ink's left edge, at mid-height, falls on the first H's vertical
    // stem.
    QCOMPARE(renderLabel(label).pixelColor(ink.left() + 3, ink.center().y()), QColor(Qt::red));
}

void TestCanvasControls::whatIsDrawn_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("inked");
    QTest::newRow("normal") << "Award" << 20 << 0 << 146 << true;
    // Zero or negative sizes, empty captions (even underlined) and bare spaces draw nothing; an
    // underline under spaces does draw.
    QTest::newRow("size zero") << "Award" << 0 << 0 << 146 << false;
    QTest::newRow("negative size") << "Award" << -12 << 0 << 146 << false;
    QTest::newRow("empty caption") << "" << 20 << int(fsUnderline) << 146 << false;
    QTest::newRow("spaces without underline") << "   " << 20 << 0 << 146 << false;
    QTest::newRow("spaces underlined") << "   " << 20 << int(fsUnderline) << 146 << true;
    QTest::newRow("taller than the band") << "Award" << 60 << int(fsBold | fsItalic) << 40 << true;
    // At 200 pt the glyph tops fall below a 40-pixel band, so everything is clipped away; the huge
    // sizes are expected to give no ink either.
    QTest::newRow("glyphs start below the band") << "Award" << 200 << 0 << 40 << false;
    QTest::newRow("huge") << "Award" << 100000 << 0 << 146 << false;
    QTest::newRow("largest int") << "Award" << std::numeric_limits<int>::max() << int(fsBold) << 445 << false;
}

void TestCanvasControls::whatIsDrawn()
{
    QFETCH(QString, caption);
    QFETCH(int, size);
    QFETCH(int, style);
    QFETCH(int, height);
    QFETCH(bool, inked);

    // The label lies inside a taller window: nothing may spill below it.
    m_window->setAutoFillBackground(true);
    m_window->setPalette(QPalette(Qt::white));
    TTextLabel label(m_window.get());
    label.setGeometry(0, 0, 800, height);
    label.SetFontName(QStringLiteral("DejaVu Sans"));
    label.SetFontSize(size);
    label.SetFontStyle(TFontStyles(style));
    label.SetCaption(caption);

    QImage image(m_window->size(), QImage::Format_RGB32);
    m_window->render(&image);
    const QRect ink = inkRect(image, Qt::white);
    QCOMPARE(!ink.isEmpty(), inked);
    if (inked)
        QVERIFY(ink.bottom() < height);
}

void TestCanvasControls::labelPointerSignals()
{
    TTextLabel label(m_window.get());
    QSignalSpy entered(&label, &TTextLabel::MouseEnter);
    QSignalSpy left(&label, &TTextLabel::MouseLeave);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&label, &enter);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QCOMPARE(left.count(), 1);
    // The label must never take keyboard focus.
    QCOMPARE(label.focusPolicy(), Qt::NoFocus);
}

void TestCanvasControls::labelClick_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(50, 20) << 1;
    // The press is at y = 20 and the release at y = 200, outside the 100-pixel-high label, so no
    // Click; a right-button click gives none either.
    QTest::newRow("released outside") << int(Qt::LeftButton) << QPoint(50, 200) << 0;
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint(50, 20) << 0;
}

void TestCanvasControls::labelClick()
{
    QFETCH(int, button);
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    TTextLabel label(m_window.get());
    label.setGeometry(0, 0, 800, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QSignalSpy clicked(&label, &TTextLabel::Click);
    QTest::mousePress(&label, Qt::MouseButton(button), {}, QPoint(50, 20));
    QTest::mouseRelease(&label, Qt::MouseButton(button), {}, release);
    QCOMPARE(clicked.count(), clicks);
}

void TestCanvasControls::labelPassesWheelToWindow()
{
    TTextLabel label(m_window.get());
    label.setGeometry(0, 0, 800, 100);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&label, &wheel);
    // Left unaccepted, the user's wheel travels on to the window, which resizes the line under the pointer.
    QVERIFY(!wheel.isAccepted());
}

void TestCanvasControls::splitterLooks()
{
    TLineSplitter splitter(m_window.get());
    splitter.setGeometry(0, 146, 800, 10);
    // The height of 10 is refused; the splitter keeps a fixed height of 3.
    QCOMPARE(splitter.height(), 3);
    QCOMPARE(splitter.cursor().shape(), Qt::SizeVerCursor);

    QPalette palette = splitter.palette();
    palette.setColor(QPalette::Button, QColor(12, 34, 56));
    splitter.setPalette(palette);
    QImage image(splitter.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    splitter.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // An empty result means every pixel equals the Button colour, so the splitter fills itself
    // with that palette entry.
    QCOMPARE(inkRect(image, QColor(12, 34, 56)), QRect());
}

void TestCanvasControls::splitterDrag_data()
{
    QTest::addColumn<int>("pointerMove");
    QTest::addColumn<int>("delta");
    QTest::newRow("down") << 40 << 40;
    QTest::newRow("up") << -40 << -40;
    // The range is -136 to 137, so a 400-pixel move clamps to 137 and a -400-pixel move clamps to
    // -136, placing the bar at y = 283 or y = 10.
    QTest::newRow("down past the fill line") << 400 << 137;
    QTest::newRow("up past the band") << -400 << -136;
    QTest::newRow("back to the start") << 0 << 0;
}

void TestCanvasControls::splitterDrag()
{
    QFETCH(int, pointerMove);
    QFETCH(int, delta);
    m_window->setAutoFillBackground(true);
    m_window->setPalette(QPalette(Qt::white));
    TLineSplitter splitter(m_window.get());
    splitter.setGeometry(0, 146, 800, 3);
    int asked = 0;
    // The counter shows the range is asked for once, at the press, and not on every move.
    splitter.SetMoveRange([&asked] {
        ++asked;
        return std::make_pair(-136, 137);
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QSignalSpy moved(&splitter, &TLineSplitter::Moved);

    // Snapshot of the children, so the drag bar can be found as the one new child and shown to be
    // gone after release.
    const QList<QWidget *> before = m_window->findChildren<QWidget *>();
    QTest::mousePress(&splitter, Qt::LeftButton, {}, QPoint(100, 1));
    QCOMPARE(asked, 1);
    QTest::mouseMove(&splitter, QPoint(100, 1 + pointerMove));

    // While the button is held a bar follows the pointer, clamped, and the splitter itself stays put.
    QWidget *bar = nullptr;
    for (QWidget *child : m_window->findChildren<QWidget *>()) {
        if (!before.contains(child))
            bar = child;
    }
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->geometry(), QRect(0, 146 + delta, 800, 3));
    QCOMPARE(splitter.y(), 146);
    QImage image(m_window->size(), QImage::Format_RGB32);
    m_window->render(&image);
    // The bar is drawn as a checkerboard: the pixel is black or white, its right neighbour
    // differs, and its diagonal neighbour matches that right neighbour.
    const QColor first = image.pixelColor(100, 146 + delta);
    QVERIFY(first == Qt::black || first == Qt::white);
    QVERIFY(image.pixelColor(101, 146 + delta) != first);
    QCOMPARE(image.pixelColor(100, 147 + delta), image.pixelColor(101, 146 + delta));

    QTest::mouseRelease(&splitter, Qt::LeftButton, {}, QPoint(100, 1 + pointerMove));
    // Moved fires only for a nonzero delta, and carries the clamped value, not the pointer's
    // travel.
    QCOMPARE(moved.count(), delta != 0 ? 1 : 0);
    if (delta != 0)
        QCOMPARE(moved.at(0).at(0).toInt(), delta);
    QCOMPARE(m_window->findChildren<QWidget *>(), before);
}

void TestCanvasControls::escapeCancelsDrag()
{
    TLineSplitter splitter(m_window.get());
    splitter.setGeometry(0, 146, 800, 3);
    splitter.SetMoveRange([] { return std::make_pair(-136, 137); });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QSignalSpy moved(&splitter, &TLineSplitter::Moved);
    const QList<QWidget *> before = m_window->findChildren<QWidget *>();

    QTest::mousePress(&splitter, Qt::LeftButton, {}, QPoint(100, 1));
    QTest::mouseMove(&splitter, QPoint(100, 60));
    // Escape goes to the window, as the user's key would; the splitter holds the keyboard while dragging.
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
    QVERIFY(!splitter.IsDragging());
    QCOMPARE(m_window->findChildren<QWidget *>(), before);
    QTest::mouseMove(&splitter, QPoint(100, 80));
    QTest::mouseRelease(&splitter, Qt::LeftButton, {}, QPoint(100, 80));
    QCOMPARE(moved.count(), 0);
}

// Creates the QApplication and runs every private slot, calling init and cleanup around each one.
QTEST_MAIN(TestCanvasControls)
#include "test_canvas_controls.moc"
