/*
 * Shows the selected media clips as a set of properties, of which only the name can be edited.
 * refresh() gathers the names and the metadata, stores them in the members and announces each
 * change; value() and flags() read only those members. It runs when the clip selection changes,
 * when clips are committed while some are selected, and when the provider announces metadata for a
 * selected clip. Renaming and deleting go through the undo manager and do not touch the members
 * themselves.
 */
#include "property_models/media_clip_property_model.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_selection_manager.h"
#include "commands/deletion_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "naming/object_names.h"
#include "output/media_clip.h"
#include "ru_dev/commands/set_property_command.h"
#include "ru_dev/media_meta_data_provider.h"
#include "widgets/action_texts.h"

namespace media_clip_property_model_detail {

// The stored name, which SetMediaNameCommand reads and writes through this pair of functions. The
// page shows ObjectNames::mediaClipName(), which can give a default instead.
QString storedName(const MediaClip* clip)
{
    return clip->id.name();
}

void setStoredName(MediaClip* clip, const QString& name)
{
    clip->id.setName(name);
}

using SetMediaNameCommand = SetPropertyCommand<MediaClip, QString, const QString&>;

// Stores the entry and tells whether it changed.
template <class T>
bool store(std::optional<T>& entry, const std::optional<T>& gathered)
{
    // Two empty entries count as equal, so a fact that is still missing is not announced again at
    // each refresh.
    if (entry == gathered)
        return false;
    entry = gathered;
    return true;
}

} // namespace media_clip_property_model_detail

MediaClipPropertyModel::MediaClipPropertyModel(const EditingContext& editing, MediaMetaDataProvider* metaData,
                                               QObject* parent)
    : AbstractPropertyModel(parent), m_editing(editing), m_metaData(metaData)
{
    // value() hands the duration out in a QVariant of this type, and this registers the type with
    // Qt under its full name.
    qRegisterMetaType<std::chrono::milliseconds>("std::chrono::milliseconds");
    m_delete = new QAction(this);
    m_delete->setEnabled(false);
    m_delete->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    connect(m_delete, &QAction::triggered, this, &MediaClipPropertyModel::deleteSelected);
    // Without a provider nothing is connected and the metadata properties stay empty. A provider
    // that is given has to stay alive as long as the model may refresh, since refresh() calls it
    // through the plain pointer.
    if (MediaMetaDataProvider* provider = m_metaData)
        connect(provider, &MediaMetaDataProvider::metaDataChanged, this, &MediaClipPropertyModel::onMetaDataChanged);
    retranslate();
}

QVariant MediaClipPropertyModel::value(int propertyId) const
{
    // Turns a missing fact into an invalid QVariant, so that an unknown duration differs from one
    // of 0 ms.
    const auto optional = [](const auto& entry) { return entry ? QVariant::fromValue(*entry) : QVariant(); };
    switch (propertyId) {
    case Name:
        return m_name.toVariant();
    case Format:
        return optional(m_format);
    case Resolution:
        return optional(m_resolution);
    case Duration:
        return optional(m_duration);
    case FrameRate:
        return optional(m_frameRate);
    case BitRate:
        return optional(m_bitRate);
    default:
        return {};
    }
}

bool MediaClipPropertyModel::setValue(int propertyId, const QVariant& value)
{
    using namespace media_clip_property_model_detail;
    if (propertyId != Name)
        return false;
    const QString name = value.toString();
    auto* command =
        new SetMediaNameCommand(Archive::INVALID_OBJECT, name, &storedName, &setStoredName,
                                QCoreApplication::translate("MediaClipPropertyModel", "Set Media Name"));
    // The command is made without a target; this adds all the selected clips, so one undo restores
    // all their names.
    command->addTargets(selectedClips(), name);
    return m_editing.undoManager()->push(command);
}

AbstractPropertyModel::Flags MediaClipPropertyModel::flags(int propertyId) const
{
    // Without Enabled the metadata can be seen but not edited, in line with setValue(), which
    // refuses all but the name.
    if (propertyId != Name)
        return Visible;
    Flags flags = Flags(Enabled | Visible);
    if (m_defaultName.isCommon() && m_defaultName.value())
        flags |= Placeholder;
    return flags;
}

QAction* MediaClipPropertyModel::action(int actionId) const
{
    return actionId == Delete ? m_delete : nullptr;
}

QList<int> MediaClipPropertyModel::propertyIds() const
{
    return {Name, Format, Resolution, Duration, FrameRate, BitRate};
}

void MediaClipPropertyModel::retranslate()
{
    setActionTextAndToolTip(m_delete, QCoreApplication::translate("MediaClipPropertyModel", "Delete"),
                            QCoreApplication::translate("MediaClipPropertyModel", "Delete the selected media"));
}

void MediaClipPropertyModel::updateIcons()
{
    m_delete->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
}

void MediaClipPropertyModel::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    // Both sets are checked, because deselecting the last clip has to clear the values too.
    if (deselected.contains(MediaClip::ARRAY_ID) || selected.contains(MediaClip::ARRAY_ID))
        refresh();
}

void MediaClipPropertyModel::onMediaClipsChanged()
{
    if (selectedClips().any())
        refresh();
}

void MediaClipPropertyModel::onMetaDataChanged(Archive::ObjectId mediaClipId)
{
    const bitvector clips = selectedClips();
    // The size is checked first, as test() may only be asked about a bit inside the vector. News
    // about clips that are not selected is ignored; their metadata is asked for when they are
    // selected.
    if (mediaClipId < clips.size() && clips.test(mediaClipId))
        refresh();
}

bitvector MediaClipPropertyModel::selectedClips() const
{
    return m_editing.selectionManager()->selection(MediaClip::ARRAY_ID);
}

// Names are combined over all the clips, whereas the metadata comes from one clip: each one that
// has metadata overwrites what the clip before it left. With clips 2, 5 and 9 selected and 9 still
// being read, the facts of clip 5 are shown until the provider announces 9.
void MediaClipPropertyModel::refresh()
{
    using namespace media_clip_property_model_detail;
    CommonValue<QString> name;
    CommonValue<bool> defaultName;
    std::optional<QString> format;
    std::optional<QString> resolution;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<double> frameRate;
    std::optional<double> bitRate;

    MediaMetaDataProvider* provider = m_metaData;
    const bitvector clips = selectedClips();
    for (size_t id = clips.find_first(); id != bitvector::npos; id = clips.find_next(id)) {
        const auto clipId = Archive::ObjectId(id);
        // A selection may still name a clip that a commit just removed.
        if (!Archive::get<MediaClip>(clipId))
            continue;
        bool usedDefault = false;
        name.add(ObjectNames::mediaClipName(clipId, &usedDefault));
        defaultName.add(usedDefault);
        // Never waits: a clip still being read shows its facts when the provider has them.
        const std::optional<MediaMetaData> metadata = provider ? provider->metaData(clipId, false) : std::nullopt;
        // By now the clip's name has been counted; only its facts are left out, and those of an
        // earlier clip stay.
        if (!metadata)
            continue;
        // From here on all five facts are replaced together, so they never mix two clips. If a
        // picture follows a film of 5000 ms, the duration is emptied, not left at 5000.
        format = metadata->format;
        resolution = metadata->sizeText();
        // A picture has no length and no frame rate, whatever the decoder reports for it.
        const bool still = metadata->isStillImage();
        duration = still ? std::nullopt : std::optional(std::chrono::milliseconds(metadata->duration));
        frameRate = still ? std::nullopt : std::optional(metadata->frameRate);
        bitRate = metadata->bitrate;
    }

    // Both are assigned before the test, so that a changed name cannot keep m_defaultName from
    // being updated. The flags are announced along with the name because the placeholder mark
    // depends on m_defaultName.
    const bool nameChanged = m_name.assign(name);
    const bool defaultChanged = m_defaultName.assign(defaultName);
    if (nameChanged || defaultChanged) {
        notifyValueChanged(Name);
        notifyFlagsChanged(Name);
    }
    if (store(m_format, format))
        notifyValueChanged(Format);
    if (store(m_resolution, resolution))
        notifyValueChanged(Resolution);
    if (store(m_duration, duration))
        notifyValueChanged(Duration);
    if (store(m_frameRate, frameRate))
        notifyValueChanged(FrameRate);
    if (store(m_bitRate, bitRate))
        notifyValueChanged(BitRate);
    m_delete->setEnabled(clips.any());
}

void MediaClipPropertyModel::deleteSelected()
{
    // Reached through the action, which refresh() turns off when no clip is selected.
    // selectedClips() returns a copy, so the command is given a set of its own, apart from the
    // live selection.
    m_editing.undoManager()->push(new DeleteMediaClipsCommand(selectedClips(), m_editing));
}
