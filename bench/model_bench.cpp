// How reading INI text grows with its size: the settings document and the project-file reader over files of many
// sections and over one very long line, all within the 4 MB a file may have. Google Benchmark fits the growth
// (BigO); it should come out as N.
#include "model/CorvantaImageUnit.h"
#include "model/IniFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray manySections(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "[Line" + QByteArray::number(i) + "]\r\nText=" + QByteArray::number(i) + "\r\n";
    return text;
}

QString writeFile(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("bench.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void settingsDocumentSections(benchmark::State &state)
{
    const QByteArray text = manySections(int(state.range(0)));
    for (auto _ : state) {
        TMemIniFile document {QString()};
        document.SetText(text);
        benchmark::DoNotOptimize(document.ReadSections().size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(settingsDocumentSections)->RangeMultiplier(2)->Range(12500, 200000)->Complexity();

void projectFileLastSection(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, manySections(int(state.range(0))));
    for (auto _ : state) {
        const TIniFile file(path);
        benchmark::DoNotOptimize(file.ReadInteger(QStringLiteral("line1"), QStringLiteral("text"), -1));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(projectFileLastSection)->RangeMultiplier(2)->Range(12500, 100000)->Complexity();

void projectFileLongLine(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path
        = writeFile(dir, "[General]\r\nText=" + QByteArray(qsizetype(state.range(0)) * 1024, '\xe9') + "\r\n");
    for (auto _ : state) {
        const TIniFile file(path);
        benchmark::DoNotOptimize(file.ReadString(QStringLiteral("General"), QStringLiteral("Text"), QString()));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(projectFileLongLine)->RangeMultiplier(2)->Range(128, 2000)->Complexity();

} // namespace

BENCHMARK_MAIN();
