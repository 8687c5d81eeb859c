/*
 * Tests ExportPicture and ExportPictureTo. A picture written at the source's own size must match
 * it pixel for pixel, and any other size must match THermiteResampler and report progress from 0
 * to 100. Each format must decode back at the size asked for. Every failure (a bad path, a folder
 * in the way, an exception from the progress callback, a file-size limit, a device that fills up)
 * must return a failed Result with a message and leave the target as it was. The fixture's
 * temporary folder lets files() prove that nothing else was left behind, and the device tests
 * write to ShortWriteDevice or FailDevice instead of a file.
 */
#include "FailDevice.h"
#include "export/ExportPipeline.h"
#include "export/Resampler.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// Builds 16-pixel cells, a third of them coloured by x and y mod 256, the rest white, so that a
// resampled or wrongly encoded picture cannot compare equal to the source.
QImage composition()
{
    QImage image(800, 443, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x / 16 + y / 16) % 3 ? qRgb(255, 255, 255) : qRgb(x % 256, 0, y % 256));
    return image;
}

// The default size equals composition()'s 800 x 443, so a test gets the unchanged-size path unless
// it passes another size.
TExportOptions options(FileFormat format, int width = 800, int height = 443)
{
    TExportOptions o;
    o.format = format;
    o.width = width;
    o.height = height;
    o.bmpBits = 24;
    return o;
}

class ExportPipeline : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Hidden files are listed too, so a leftover hidden temporary file would still make the
    // emptiness checks fail.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(ExportPipeline, CompositionSizeIsWrittenUnchanged)
{
    // Both sides are converted to RGB32 before comparing, so only the colour values have to match,
    // not the pixel format the decoder returns.
    const QImage source = composition();
    ASSERT_TRUE(ExportPicture(source, options(FileFormat::Bmp), path("same.bmp")).ok());
    const QImage written(path("same.bmp"));
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ExportPipeline, OtherSizesAreResampledAndReportProgress)
{
    const QImage source = composition();
    std::vector<int> reported;
    // A width one pixel larger than the source is enough to force resampling, which is the path
    // that reports progress.
    ASSERT_TRUE(ExportPicture(source, options(FileFormat::Bmp, 801, 443), path("wide.bmp"), [&](int percent) {
        reported.push_back(percent);
    }).ok());
    const QImage written(path("wide.bmp"));
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
        THermiteResampler(source, 801, 443).resample().convertToFormat(QImage::Format_RGB32));
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.front(), 0);
    EXPECT_EQ(reported.back(), 100);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    // 0 to 100 is 101 values, so 102 allows one repeated value but not, for example, one report
    // per row.
    EXPECT_LE(reported.size(), 102u);
}

TEST_F(ExportPipeline, EveryFormatWritesAFileTheDecoderReads)
{
    const std::pair<FileFormat, const char *> cases[]
        = {{FileFormat::Jpeg, "a.jpg"}, {FileFormat::Bmp, "a.bmp"}, {FileFormat::Gif, "a.gif"}};
    for (auto [format, name] : cases) {
        EXPECT_TRUE(ExportPicture(composition(), options(format, 123, 45), path(name)).ok()) << name;
        EXPECT_EQ(QImage(path(name)).size(), QSize(123, 45)) << name;
    }
    EXPECT_EQ(files().size(), 3);
}

TEST_F(ExportPipeline, FailuresAreReportedAndLeaveNoFile)
{
    const QString missing = path("no/such/folder/x.jpg");
    EXPECT_FALSE(ExportPicture(composition(), options(FileFormat::Jpeg), missing).ok());
    EXPECT_FALSE(QFile::exists(missing));

    // A folder carries the target's name; the export must fail naming it and must not replace or
    // delete the folder.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.gif"));
    const Result<> result = ExportPicture(composition(), options(FileFormat::Gif, 80, 40), path("folder.gif"));
    ASSERT_FALSE(result.ok()) << "a folder was overwritten";
    EXPECT_TRUE(result.message().contains("folder.gif")) << result.message().toStdString();
    EXPECT_TRUE(QFileInfo(path("folder.gif")).isDir());
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

TEST_F(ExportPipeline, FailureMidWayKeepsTheOldFile)
{
    const QString target = path("old.bmp");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }
    // Memory running out half-way is reported like any other failure.
    auto progress = [](int percent) {
        if (percent >= 50)
            throw std::bad_alloc();
    };
    // Twice the source size, so resampling runs and the progress callback is called.
    const Result<> result = ExportPicture(composition(), options(FileFormat::Bmp, 1600, 886), target, progress);
    ASSERT_FALSE(result.ok()) << "no error";
    EXPECT_TRUE(result.message().startsWith("Out of memory")) << result.message().toStdString();
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous"));
    EXPECT_EQ(files(), QStringList {"old.bmp"});
}

// The file may grow to one byte less than the picture needs: the very last write fails.
TEST_F(ExportPipeline, FailedLastWriteKeepsTheOldFile)
{
    const TExportOptions cases[]
        = {options(FileFormat::Jpeg), options(FileFormat::Bmp, 900, 500), options(FileFormat::Gif, 640, 354)};
    const QString target = path("award.out");
    for (const TExportOptions &o : cases) {
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        // Encodes to memory first to learn the exact byte count, so the file limit below can be
        // one byte short of it.
        ASSERT_TRUE(ExportPictureTo(composition(), o, whole, "picture").ok());
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("previous");
        }
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with "File too large" instead of
        // killing the test process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = rlim_t(whole.size() - 1);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const QString message = ExportPicture(composition(), o, target).message();
        // Restored before any assertion, so a failing check cannot return early and leave later
        // cases and test output under the small limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write file \"%1\". ").arg(target)))
            << "format " << int(o.format) << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("File too large"))) << message.toStdString();
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("previous"));
        EXPECT_EQ(files(), QStringList {"award.out"});
    }
}

// A device that takes part of a block and then refuses the rest, as a file system does when it fills up.
class ShortWriteDevice : public QIODevice
{
public:
    explicit ShortWriteDevice(qint64 room)
        : m_room(room)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Accepts up to m_room bytes and then fails: with a room of 1000, a write of 4096 returns 1000
    // and the next write returns -1 with the error string set.
    qint64 writeData(const char *, qint64 size) override
    {
        if (m_room == 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 taken = qMin(size, m_room);
        m_room -= taken;
        return taken;
    }

private:
    qint64 m_room;
};

TEST(ExportPipelineDevice, ShortWriteGoesOnToTheReason)
{
    for (const FileFormat format : {FileFormat::Jpeg, FileFormat::Bmp, FileFormat::Gif}) {
        ShortWriteDevice device(1000);
        // The exact device message is expected, so the exporter must write again after a short
        // write to reach the refusal, rather than report a message of its own.
        const Result<> result = ExportPictureTo(composition(), options(format), device, "picture");
        EXPECT_FALSE(result.ok()) << "format " << int(format) << ": no error";
        EXPECT_EQ(result.message(), QStringLiteral("No space left on device")) << "format " << int(format);
    }
}

TEST(ExportPipelineDevice, WriteFailuresCarryTheDevicesMessage)
{
    // Limits run from 0, where the first write fails, to large ones that fail late in the file;
    // one case enables gifTransparent so that GIF path is covered too.
    struct Case
    {
        FileFormat format;
        bool transparent;
        int width, height;
        qint64 limit;
    } cases[] = {{FileFormat::Jpeg, false, 800, 443, 100}, {FileFormat::Jpeg, false, 1000, 600, 5000},
        {FileFormat::Bmp, false, 800, 443, 0}, {FileFormat::Bmp, false, 900, 500, 300000},
        {FileFormat::Gif, false, 800, 443, 10}, {FileFormat::Gif, true, 900, 500, 2000}};
    for (const Case &c : cases) {
        FailDevice device(c.limit, QStringLiteral("No space left on device"));
        TExportOptions o = options(c.format, c.width, c.height);
        o.gifTransparent = c.transparent;
        const Result<> result = ExportPictureTo(composition(), o, device, "picture");
        EXPECT_FALSE(result.ok()) << "format " << int(c.format) << " limit " << c.limit << ": no error";
        EXPECT_TRUE(result.message().contains("No space left on device"))
            << "format " << int(c.format) << ": " << result.message().toStdString();
    }
}

TEST(ExportPipelineDevice, EmptySourceIsRefused)
{
    FailDevice device(1 << 20, QStringLiteral("No space left on device"));
    // The device has a megabyte of room, so the failure can only come from the empty source being
    // refused with its own message.
    const Result<> result = ExportPictureTo(QImage(), options(FileFormat::Jpeg, 10, 10), device, "picture");
    ASSERT_FALSE(result.ok()) << "no error";
    EXPECT_EQ(result.message(), QStringLiteral("Source bitmap too small"));
}

} // namespace
