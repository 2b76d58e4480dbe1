#pragma once

#include <memory>
#include <optional>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include "stations/station.h"

class StationLibraryModel;

// The station models that touch stations are made from: touch panels and the touch
// application. They are described by the JSON files compiled into the resources under
// ":/station_models", read once when the library is made and never changed afterwards,
// so a pointer to a model stays valid for the library's life. Files that break a rule are
// passed over silently; of two files with one key the first listed wins. GUI thread.
class StationLibrary
{
public:
    static constexpr const char* MODEL_FOLDER = ":/station_models";

    // Reads the files of the folder (the built-in one unless given) and makes the model.
    explicit StationLibrary(const QString& folder = QString::fromLatin1(MODEL_FOLDER));
    ~StationLibrary();

    StationLibrary(const StationLibrary&) = delete;
    StationLibrary& operator=(const StationLibrary&) = delete;

    // One model file; none when it is rejected.
    static std::optional<StationModel> readModelFile(const QString& path);

    // Null for a key that no model has.
    const StationModel* findModel(const QUuid& key) const;
    // Null for a row outside [0, modelCount()).
    const StationModel* modelAt(int row) const;
    int modelCount() const;

    StationLibraryModel* model() const { return m_model.get(); }

private:
    void load(const QString& folder);

    struct ByRow
    {
    };
    struct ByKey
    {
    };
    using Models = boost::multi_index::multi_index_container<
        StationModel,
        boost::multi_index::indexed_by<
            boost::multi_index::random_access<boost::multi_index::tag<ByRow>>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByKey>,
                                               boost::multi_index::member<StationModel, QUuid, &StationModel::key>>>>;

    Models m_models;
    std::unique_ptr<StationLibraryModel> m_model;
};
