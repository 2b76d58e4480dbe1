/*
 * Presents the spaces as a flat list for the views and passes the host's override values on to
 * them. Spaces enter through addSpace, which takes the row from the container's ordering, and are
 * read by role through data or by id through the lookup methods. Host signals find their space by
 * id and write to its remote override objects; they do not touch the rows. The host interface
 * should be set before spaces are added, because addSpace hands each one the interface held at
 * that moment.
 */
#include "models/space_object_model.h"

#include <algorithm>

#include "appengine/abstract_comms_interface.h"
#include "models/remote_overrides.h"

namespace Touch {

namespace {

// QML can read a std::vector<int> as an array, so the unsigned ids are copied into one.
std::vector<int> asIntVector(const std::vector<uint32_t>& ids)
{
    return std::vector<int>(ids.begin(), ids.end());
}

} // namespace

SpaceObjectModel::SpaceObjectModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

SpaceObjectModel::~SpaceObjectModel() = default;

// The parent is looked up among the spaces already held, so parents have to be added before their
// children. NO_ID makes a space without a parent.
void SpaceObjectModel::addSpace(SpaceId id, const SpaceEntry& entry, SpaceId parentId, std::vector<PageEntry> options)
{
    const std::shared_ptr<Space> parent = parentId == NO_ID ? nullptr : m_spaces.findShared(parentId);
    auto space = std::make_shared<Space>(id, entry, std::move(options), parent);
    // The row is needed before the insertion, because beginInsertRows must announce it while the
    // list is still unchanged. A negative row means the space is not taken, and the model stays as
    // it was.
    const int row = m_spaces.insertionRow(space->id(), space->userNumber());
    if (row < 0)
        return;
    space->setCommsInterface(m_comms);
    beginInsertRows(QModelIndex(), row, row);
    m_spaces.insert(std::move(space));
    endInsertRows();
}

void SpaceObjectModel::clear()
{
    beginResetModel();
    m_spaces.clear();
    endResetModel();
}

void SpaceObjectModel::resetOverrides()
{
    // True includes the intensity master, unlike the reset in onSpaceOverridesInvalidated.
    m_spaces.forEachInRowOrder([](Space& space) { space.resetOverrides(true); });
}

void SpaceObjectModel::setCommsInterface(std::shared_ptr<AbstractCommsInterface> comms)
{
    // The old host is disconnected first, so its late signals cannot change spaces and setting the
    // same host again does not double the connections. Null leaves the model without updates from
    // a host.
    if (m_comms)
        disconnect(m_comms.get(), nullptr, this, nullptr);
    m_comms = std::move(comms);
    if (!m_comms)
        return;
    connect(m_comms.get(), &AbstractCommsInterface::spaceIntensityMasterChanged, this,
            &SpaceObjectModel::onSpaceIntensityMasterChanged);
    connect(m_comms.get(), &AbstractCommsInterface::spaceIntensityOverrideChanged, this,
            &SpaceObjectModel::onSpaceIntensityOverrideChanged);
    connect(m_comms.get(), &AbstractCommsInterface::spaceColourOverrideChanged, this,
            &SpaceObjectModel::onSpaceColourOverrideChanged);
    connect(m_comms.get(), &AbstractCommsInterface::spaceColourTemperatureOverrideChanged, this,
            &SpaceObjectModel::onSpaceColourTemperatureOverrideChanged);
    connect(m_comms.get(), &AbstractCommsInterface::spaceOverridesInvalidated, this,
            &SpaceObjectModel::onSpaceOverridesInvalidated);
}

Space* SpaceObjectModel::findSpace(SpaceId id) const
{
    return m_spaces.find(id);
}

// The list is flat whatever the parent; the nesting of spaces is told through ChildSpacesRole
// instead.
int SpaceObjectModel::rowCount(const QModelIndex&) const
{
    return m_spaces.size();
}

QVariant SpaceObjectModel::data(const QModelIndex& index, int role) const
{
    // Turns away indexes of other models and rows past the end, such as one kept from before a
    // clear, ahead of the unguarded dereference below.
    if (!index.isValid() || index.model() != this || index.row() >= m_spaces.size())
        return {};
    const Space& space = *m_spaces.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return space.name();
    case IdRole:
        return static_cast<unsigned int>(space.id());
    case UserNumberRole:
        return static_cast<unsigned int>(space.userNumber());
    case SortNumberRole:
        return static_cast<unsigned int>(space.sortNumber());
    case ChildSpacesRole:
        return QVariant::fromValue(asIntVector(space.childSpaces()));
    case SceneIdsRole:
        return QVariant::fromValue(asIntVector(space.sceneIds()));
    case ColourRole:
        return space.colour();
    case SceneRecallAvailableRole:
        return space.sceneRecallAvailable();
    case IntensityMasterAvailableRole:
        return space.intensityMasterAvailable();
    case IntensityOverrideAvailableRole:
        return space.intensityOverrideAvailable();
    case ColourTemperatureOverrideAvailableRole:
        return space.colourTemperatureOverrideAvailable();
    case ColourOverrideAvailableRole:
        return space.colourOverrideAvailable();
    default:
        return {};
    }
}

QString SpaceObjectModel::spaceName(SpaceId spaceId) const
{
    const Space* space = findSpace(spaceId);
    // An unknown id gives an empty name here and an invalid colour in spaceColour, so callers need
    // no check of their own beforehand.
    return space ? space->name() : QString();
}

QColor SpaceObjectModel::spaceColour(SpaceId spaceId) const
{
    const Space* space = findSpace(spaceId);
    return space ? space->colour() : QColor();
}

// Looks at every space, as the last row need not have the largest id: ids 3, 9 and 4 give 9. The
// flag tells an empty model, which gives -1, from one whose largest id is 0.
int SpaceObjectModel::largestSpaceId() const
{
    bool any = false;
    uint32_t largest = 0;
    m_spaces.forEachInRowOrder([&](Space& space) {
        largest = any ? std::max(largest, space.id()) : space.id();
        any = true;
    });
    return any ? static_cast<int>(largest) : -1;
}

// As in the other handlers, a value for an id that is not in the model is dropped. It is set
// through remote(), as a value reported by the host.
void SpaceObjectModel::onSpaceIntensityMasterChanged(SpaceId spaceId, double value)
{
    if (Space* space = findSpace(spaceId))
        space->remoteIntensityMaster()->remote().setRemoteValue(value);
}

void SpaceObjectModel::onSpaceIntensityOverrideChanged(SpaceId spaceId, double value)
{
    if (Space* space = findSpace(spaceId))
        space->remoteIntensityOverride()->remote().setRemoteValue(value);
}

void SpaceObjectModel::onSpaceColourOverrideChanged(SpaceId spaceId, double intensity, QColor colour)
{
    if (Space* space = findSpace(spaceId))
        space->remoteColourOverride()->setRemoteValues(intensity, colour);
}

void SpaceObjectModel::onSpaceColourTemperatureOverrideChanged(SpaceId spaceId, double intensity,
                                                              double colourTemperature)
{
    if (Space* space = findSpace(spaceId))
        space->remoteColourTemperatureOverride()->setRemoteValues(intensity, colourTemperature);
}

void SpaceObjectModel::onSpaceOverridesInvalidated(SpaceId spaceId)
{
    // Only this space's overrides: its master stays, and its child spaces are untouched.
    if (Space* space = findSpace(spaceId))
        space->resetOverrides(false);
}

} // namespace Touch
