// The pictures of 200 attachment tiles decoded at the tiles' decode width
// (400 px for a 200 px tile), as a conversation scrolled through its
// pictures would: phone photos (JPEG, 1600 x 1200 and 4032 x 3024),
// screenshots (PNG, 1080 x 2340) and small pictures (JPEG, 320 x 240). Times
// the decoding of the 200, and reports the bytes the decoded pictures hold
// and the growth of the resident memory while all 200 are kept.

#include "ui/media_manager/media_widget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kPictures = 200;

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value) return value;
    }
    return 0;
}

// A picture with some detail (gradients and shapes), so the encoders have
// work like a photo's.
QImage sample(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 160, 220));
    g.setColorAt(1, QColor::fromHsv(seed * 91 % 360, 200, 90));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv((seed * 13 + i * 29) % 360, 180, 200, 160));
        p.setPen(Qt::NoPen);
        const int r = size.width() / 12 + (i * 17 % (size.width() / 8));
        p.drawEllipse(QPoint((i * 97 + seed * 31) % size.width(), (i * 53 + seed * 7) % size.height()), r, r);
    }
    return image;
}

// The 200 files of the run, made once: a mix of what conversations carry.
const std::vector<QString>& files()
{
    static QTemporaryDir dir;
    static std::vector<QString> made;
    if (!made.empty()) return made;
    struct Kind {
        QSize size;
        const char* format;
        int share;  // of every 10
    };
    const Kind kinds[] = {{{1600, 1200}, "JPEG", 5}, {{4032, 3024}, "JPEG", 2}, {{1080, 2340}, "PNG", 2}, {{320, 240}, "JPEG", 1}};
    std::vector<QString> distinct;
    int n = 0;
    for (const Kind& kind : kinds) {
        for (int i = 0; i < kind.share; ++i, ++n) {
            const QString path = dir.filePath(QStringLiteral("p%1.jpeg").arg(n));
            sample(kind.size, n).save(path, kind.format, 85);
            distinct.push_back(path);
        }
    }
    // Each of the ten files stands for twenty pictures of its kind.
    for (int i = 0; i < kPictures; ++i) made.push_back(distinct[static_cast<size_t>(i % 10)]);
    return made;
}

void BM_DecodeTwoHundredTilePictures(benchmark::State& state)
{
    const std::vector<QString>& paths = files();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const QString& path : paths) {
            const QImage image = MediaWidget::decodePicture(path, MediaWidget::kDecodeWidth);
            bytes += image.sizeInBytes();
            benchmark::DoNotOptimize(image);
        }
    }
    state.counters["per_picture_ms"] = benchmark::Counter(
        static_cast<double>(kPictures) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["decoded_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// All 200 decoded pictures held at once, as 200 tiles alive would hold them.
void BM_MemoryOfTwoHundredTilePictures(benchmark::State& state)
{
    const std::vector<QString>& paths = files();
    // Warm the decoders first, so their one-time cost is not counted.
    (void)MediaWidget::decodePicture(paths.front());
    for (auto _ : state) {
        const long before = residentKb();
        std::vector<QImage> held;
        held.reserve(paths.size());
        qint64 bytes = 0;
        for (const QString& path : paths) {
            held.push_back(MediaWidget::decodePicture(path));
            bytes += held.back().sizeInBytes();
        }
        state.counters["held_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
        state.counters["resident_growth_MB"] = static_cast<double>(residentKb() - before) / 1024.0;
        benchmark::DoNotOptimize(held);
    }
}

}  // namespace

BENCHMARK(BM_DecodeTwoHundredTilePictures)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_MemoryOfTwoHundredTilePictures)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
