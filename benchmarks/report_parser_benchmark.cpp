#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "processor/report_parser.h"

// A processor's integration report of 50,000 rows should parse in well under 500 ms.
static void BM_ReportParser50000Rows(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const QByteArray sep = QStringLiteral(u"\\\u200E").toUtf8();
    file.write("Area Name,href\n");
    for (int i = 0; i < 1000; ++i)
        file.write("Building" + sep + "Floor " + QByteArray::number(i) + ",/area/" + QByteArray::number(i) + "\n");
    file.write("\nDevice Name,href,Component,Component href\n");
    for (int i = 0; i < 49000; ++i) {
        if (i % 7 == 0)
            file.write("Building" + sep + "Floor " + QByteArray::number(i % 1000) + sep + "Keypad "
                       + QByteArray::number(i) + ",/device/" + QByteArray::number(i) + ",Button,/button/"
                       + QByteArray::number(i) + "\n");
        else
            file.write(",,\"Button " + QByteArray::number(i) + "\",/button/" + QByteArray::number(i) + "\n");
    }
    file.close();
    for (auto _ : state) {
        ReportParser parser;
        benchmark::DoNotOptimize(parser.parse(path));
        benchmark::DoNotOptimize(parser.objects.size());
    }
}
BENCHMARK(BM_ReportParser50000Rows)->Unit(benchmark::kMillisecond);
