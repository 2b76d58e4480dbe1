/*
 * Times how long the app engine takes to turn a full project into a shown theme root.
 * stationData() builds the project anew for each iteration with the clock stopped, on top of the
 * tree from touchStationData(). The setup writes a folder with one theme to a temporary directory,
 * under the same uuid as the project's theme, and lets the library look there. One library, window
 * and engine serve all iterations.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "appengine/app_engine.h"
#include "appengine/theme_library.h"
#include "gui_application.h"
#include "touch_station_data.h"
#include "touch_engine_registration.h"

// Goal: a station's project with 500 spaces, 2,000 groups, 5,000 scenes, 200 tags and 20
// images loaded and its theme window made in Qt Quick in under 2 s.
namespace touch_load_benchmark {

constexpr int spaceCount = 500;
constexpr int groupCount = 2000;
constexpr int sceneCount = 5000;
constexpr int tagSetCount = 20;
constexpr int tagsPerSet = 10;
constexpr int imageCount = 20;
const QUuid themeUuid(QStringLiteral("{5d1e2c3b-0000-4000-8000-0000000000bb}"));

// Seeds 0 to 19 each give a hue of their own: 19 * 17 = 323 stays below 360, so nothing wraps.
QByteArray pngImage(int seed)
{
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(seed * 17 % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The benchmark station with the scenes spread over its spaces, tag sets and images.
std::unique_ptr<Touch::ProjectData> stationData()
{
    auto data = touchStationData(spaceCount, groupCount);
    data->theme.uuid = themeUuid;
    // Each space gets 10 scenes; id 1234 goes to space 234 under key 21234.
    for (int32_t id = 0; id < sceneCount; ++id)
        data->spaces[id % spaceCount].scenes[20000 + id] = {id + 1, QStringLiteral("Scene %1").arg(id)};
    for (int32_t set = 0; set < tagSetCount; ++set) {
        Touch::ProjectData::TagSetEntry entry;
        entry.objectId = set + 1;
        entry.displayName = QStringLiteral("Tag set %1").arg(set);
        entry.userNumber = set + 1;
        entry.listed = true;
        // Tag ids run on from set to set, so none repeats: tag 4 of set 3 gets 30034.
        for (int32_t tag = 0; tag < tagsPerSet; ++tag)
            entry.tags.push_back({30000 + set * tagsPerSet + tag, QStringLiteral("Tag %1").arg(tag), tag + 1});
        data->tagSets.push_back(std::move(entry));
    }
    // A version 5 uuid is derived from its name, so the images keep the same keys in every
    // iteration.
    for (int i = 0; i < imageCount; ++i)
        data->images[QUuid::createUuidV5(themeUuid, QString::number(i))] = pngImage(i);
    return data;
}

void BM_TouchProjectLoad(benchmark::State& state)
{
    // Qt Quick takes the graphics API only before the first window is made.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ensureGuiApplication();
    registerTouchEngineTypes();

    QTemporaryDir scratch;
    const QString folder = scratch.path() + QStringLiteral("/themes/bench");
    QDir().mkpath(folder);
    QFile json(folder + QStringLiteral("/theme.json"));
    json.open(QIODevice::WriteOnly);
    json.write(QJsonDocument(QJsonObject{{"uuid", themeUuid.toString()}, {"name", "Bench"}, {"revision", 1}}).toJson());
    // Closing flushes the text, so theme.json is complete before the library is given the folder.
    json.close();
    QFile::copy(QStringLiteral(TOUCH_LOAD_THEME_RCC), folder + QStringLiteral("/theme.rcc"));
    ThemeLibrary library(false);
    library.addFolders({scratch.path() + QStringLiteral("/themes")});

    QQmlEngine qml;
    QQuickWindow window;
    window.resize(480, 320);
    // Declared last and so destroyed first, while the window, QML engine and library it was given
    // still exist.
    Touch::AppEngine engine(&qml, &library);
    engine.setContentContainer(window.contentItem());
    for (auto _ : state) {
        state.PauseTiming();
        auto data = stationData();
        state.ResumeTiming();
        if (!engine.createProjectContext(data, QByteArray()) || !engine.themeRoot()) {
            state.SkipWithError("the project was not shown");
            break;
        }
    }
}

BENCHMARK(BM_TouchProjectLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace touch_load_benchmark
