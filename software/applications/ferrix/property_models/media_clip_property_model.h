#pragma once

#include <chrono>
#include <optional>

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "appengine/services/editing_context.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/common_value.h"
#include "stream/bitvector.h"

class IdChangeSet;
class MediaMetaDataProvider;

// The selected media clips (array 7): their name, which can be edited, and what the
// media metadata provider knows of the last selected clip (in id order) that it has
// metadata for. One action deletes the selected clips. Made once by the engine.
//
// Metadata is only ever asked for without waiting: a clip whose metadata is still being
// computed shows none until the provider announces it, and the model refreshes then, so
// the GUI thread never sleeps for a media file. GUI thread only.
class MediaClipPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        Name = 0,
        Format = 1,
        Resolution = 2,
        Duration = 3,
        FrameRate = 4,
        BitRate = 5,
    };
    enum ActionId
    {
        Delete = 0,
    };

    // The metadata provider (may be null) gives the clips' duration, size and rates.
    MediaClipPropertyModel(const EditingContext& editing, MediaMetaDataProvider* metaData, QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    // Only the name: one "Set Media Name" over the selected clips, never merged. An empty
    // text clears the stored names, which brings back the clips' default names.
    bool setValue(int propertyId, const QVariant& value) override;
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;
    void retranslate() override;
    void updateIcons();

    // From the engine's fan-out.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void onMediaClipsChanged();
    void refresh();

private:
    bitvector selectedClips() const;
    void deleteSelected();
    void onMetaDataChanged(Archive::ObjectId mediaClipId);

    EditingContext m_editing;
    MediaMetaDataProvider* m_metaData;
    QAction* m_delete = nullptr;
    CommonValue<QString> m_name;
    CommonValue<bool> m_defaultName;
    std::optional<QString> m_format;
    std::optional<QString> m_resolution;
    std::optional<std::chrono::milliseconds> m_duration;
    std::optional<double> m_frameRate;
    std::optional<double> m_bitRate;
};
