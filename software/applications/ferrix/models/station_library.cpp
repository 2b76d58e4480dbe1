/*
 * Turns a folder of JSON files into an in-memory table of station models and answers lookups by
 * row or by key. The constructor reads each file through the static parser, which yields a model
 * or nothing, and then makes the list model that presents the table. Both indexes share one
 * container, so row order and key lookup cannot drift apart. Lookups return pointers into that
 * container, which is filled before the list model exists.
 */
#include "models/station_library.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include "device_types/device_model.h"
#include "models/station_library_model.h"

namespace station_library_detail {

constexpr int DEFAULT_WIDTH = 800;
constexpr int DEFAULT_HEIGHT = 480;

// Surrounding blanks and letter case are ignored, so " Touch " counts as "touch"; a value that is
// no string, or another word, gives none and so rejects the file.
std::optional<uint8_t> classOf(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("touch"))
        return StationModel::TouchScreen;
    if (text == QLatin1String("touchmobile"))
        return StationModel::MobileTouchApplication;
    return std::nullopt;
}

} // namespace station_library_detail

StationLibrary::StationLibrary(const QString& folder)
{
    // Loading comes first, so the list model starts with its final row count and needs no insert
    // signals.
    load(folder);
    m_model = std::make_unique<StationLibraryModel>(this);
}

// Defined here because the header only forward-declares the list model, and unique_ptr needs the
// complete type to delete it.
StationLibrary::~StationLibrary() = default;

void StationLibrary::load(const QString& folder)
{
    const QDir dir(folder, QStringLiteral("*.json"), QDir::NoSort, QDir::Files);
    for (const QString& name : dir.entryList()) {
        const std::optional<StationModel> model = readModelFile(dir.filePath(name));
        // A key that is listed already keeps its first model.
        if (model)
            m_models.get<ByRow>().push_back(*model);
    }
}

std::optional<StationModel> StationLibrary::readModelFile(const QString& path)
{
    using namespace station_library_detail;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    StationModel model;
    model.name = object.value(QLatin1String("name")).toString();
    if (model.name.isEmpty())
        return std::nullopt;
    const QString key = object.value(QLatin1String("key")).toString();
    // Malformed text parses to the null UUID, so the null test below catches bad keys as well as
    // an all-zero one.
    model.key = QUuid::fromString(key);
    if (key.isEmpty() || model.key.isNull())
        return std::nullopt;
    const std::optional<uint8_t> modelClass = classOf(object.value(QLatin1String("class")));
    if (!modelClass)
        return std::nullopt;
    model.modelClass = *modelClass;
    // The object itself is required but its members are not: an empty one gives 800 x 480, and one
    // with only a width of 1024 gives 1024 x 480.
    const QJsonValue screen = object.value(QLatin1String("screen_size"));
    if (!screen.isObject())
        return std::nullopt;
    // A size that is missing or not an integral number keeps its default.
    model.screenSize = QSize(screen.toObject().value(QLatin1String("width")).toInt(DEFAULT_WIDTH),
                             screen.toObject().value(QLatin1String("height")).toInt(DEFAULT_HEIGHT));
    const QJsonValue hardware = object.value(QLatin1String("hardware_type"));
    if (!hardware.isString())
        return std::nullopt;
    // A result of 0 is taken as a code without a device type.
    model.hardwareType = deviceTypeFromCode(hardware.toString());
    if (model.hardwareType == 0)
        return std::nullopt;
    return model;
}

const StationModel* StationLibrary::findModel(const QUuid& key) const
{
    const auto& byKey = m_models.get<ByKey>();
    const auto found = byKey.find(key);
    return found == byKey.end() ? nullptr : &*found;
}

const StationModel* StationLibrary::modelAt(int row) const
{
    // With 3 models, rows 0 to 2 pass; the negative test must precede the cast to size_t.
    if (row < 0 || row >= modelCount())
        return nullptr;
    return &m_models.get<ByRow>()[size_t(row)];
}

int StationLibrary::modelCount() const
{
    return int(m_models.size());
}
