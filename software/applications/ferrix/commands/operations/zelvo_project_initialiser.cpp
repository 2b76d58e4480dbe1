/*
 * Fills the database of a new project. populate() is the entry: it applies the project defaults,
 * sets palette and properties, and then drives one NewProjectBuilder through fixture models, the
 * first space with its layout and scene, an optional cloud connection, the controller with its
 * universes, and the tag sets. The builder carries state from step to step, above all the map from
 * library function indices to project function ids. Space, layout and controller are stored under
 * the fixed id 0, and other objects refer to them by that number.
 */
#include "commands/operations/zelvo_project_initialiser.h"

#include <QtCore/QFileInfo>
#include <QtGui/QColor>
#include <QtGui/QPolygonF>

#include "appengine/flavour_definition.h"
#include "appengine/zelvo_preferences.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "commands/operations/integration_operations.h"
#include "commands/operations/scene_operations.h"
#include "commands/operations/tag_set_builder.h"
#include "dali/dali_interface.h"
#include "fixture_library/fixture_library.h"
#include "groups/space.h"
#include "output/controller.h"
#include "output/fixture_model.h"
#include "output/fixture_sampler.h"
#include "output/function.h"
#include "output/layout.h"
#include "output/pixel_matrix.h"
#include "output/universe.h"
#include "project/gui_features.h"
#include "project/pellix_project_resource_manager.h"
#include "project/project_defaults.h"
#include "project/project_properties.h"
#include "ru_dev/operations/background_operations.h"
#include "ru_dev/operations/fixture_type_operations.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "spaces/space_geometry.h"
#include "tags/tag_set.h"
#include "view_states/project_view_states.h"

namespace new_project_detail {

// Images, fixture types and DALI data go with a project saved for a controller.
constexpr uint32_t NEW_PROJECT_RESOURCE_KINDS = 38;
constexpr int32_t DALI_FEATURE = 5;
constexpr uint8_t VGK_CONTROLLER_KIND = 7;
constexpr int SWATCH_HUES = 12;

// Adds the object under a new id of its array in the database; answers the id.
template <class T>
Archive::ObjectId addNew(T* object, Archive::DatabaseId databaseId, Archive::ObjectId id = Archive::INVALID_OBJECT)
{
    // Callers hand over a plain new object and do not touch it afterwards, so whatever has to be
    // stored must be set before this call.
    auto handle = Archive::ObjectPtr<T>::fromNewObject(object, 0, 0);
    // With the default INVALID_OBJECT the archive chooses the id and id holds it after the call;
    // the callers that need a known id pass it in.
    Archive::add(T::ARRAY_ID, id, handle, databaseId);
    return id;
}

// Twelve fully saturated hues round the colour wheel, then white.
void setDefaultColourSwatches(Archive::DatabaseId databaseId)
{
    auto colours = Archive::edit<ColourDataState>(ColourDataState::OBJECT_ID, databaseId);
    if (!colours)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, ColourDataState::OBJECT_ID,
                                         ColourDataState::ARRAY_ID);
    // Emptied first, so the palette ends with exactly 13 entries whatever it held before.
    colours->colourPalette.clear();
    // The hue advances by 1/12, or 30 degrees: 0 is red (0xFFFF0000), 4 is green, 8 is blue. The
    // loop stops before 12/12, which would be red again.
    for (int hue = 0; hue < SWATCH_HUES; ++hue)
        colours->colourPalette.push_back(QColor::fromHsvF(float(hue) / float(SWATCH_HUES), 1, 1, 1).rgba());
    colours->colourPalette.push_back(0xFFFFFFFFu);
}

// Throws when the object is missing, so the caller can use the handle without a test.
Archive::ObjectPtr<ProjectProperties> editProperties(Archive::DatabaseId databaseId)
{
    auto properties = Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId);
    if (!properties)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, ProjectProperties::OBJECT_ID,
                                         ProjectProperties::ARRAY_ID);
    return properties;
}

} // namespace new_project_detail

// --- The initialiser ----------------------------------------------------------------------

ZelvoProjectInitialiser::ZelvoProjectInitialiser() : layoutProperties(defaultLayoutProperties())
{
    lengthUnit = Korvel::LengthUnit::None;
}

LayoutProperties ZelvoProjectInitialiser::defaultLayoutProperties()
{
    LayoutProperties properties;
    // With the grid spacing of 250 this size gives 32 by 24 grid steps. createSpace() also takes
    // the outline of the space from it.
    properties.size = QSize(8000, 6000);
    properties.backgroundColour = 0;
    properties.gridVisible = true;
    properties.gridColour = 0;
    properties.gridSpacing = QPoint(250, 250);
    properties.gridSubdivisions = QPoint(4, 4);
    return properties;
}

void ZelvoProjectInitialiser::populate(Archive::DatabaseId databaseId, const ZelvoProjectInitialiser& initialiser,
                                       const FlavourDefinition& flavour, const FixtureLibrary* fixtureLibrary,
                                       const ZelvoPreferences* preferences)
{
    // Palette and properties are edited after the defaults, so the values set here stay even where
    // the defaults write the same fields.
    ProjectDefaults::apply(databaseId, initialiser);
    new_project_detail::setDefaultColourSwatches(databaseId);
    {
        auto properties = new_project_detail::editProperties(databaseId);
        properties->uploadResourceKinds = new_project_detail::NEW_PROJECT_RESOURCE_KINDS;
        // The id createController() stores the controller under further down; the two must stay
        // the same.
        properties->primaryController = 0;
    }

    // One builder serves all models, so a function that several of them use is created once and
    // then found in the map.
    NewProjectBuilder builder(databaseId, flavour, fixtureLibrary);
    for (const GlobalFixtureModelKey& request : initialiser.fixtureModelRequests)
        builder.addFixtureModel(request);
    // Static scenes fade in units of 10 ms.
    const int32_t fadeMs = preferences ? preferences->defaultFadeTimeMs() : ZelvoPreferences::DEFAULT_FADE_TIME_MS;
    // Integer division: 2500 ms becomes 250, and a remainder below 10 ms is dropped.
    builder.createSpace(initialiser.spaceName, initialiser.layoutProperties, initialiser.backgroundElements,
                        fadeMs / 10);
    if (initialiser.cloudConnection)
        builder.applyCloudConnection(*initialiser.cloudConnection);
    builder.createController(initialiser.controllerName, initialiser.controllerInterfaceType);
    builder.addTagSets(initialiser.tagSetKinds);
}

// --- The builder --------------------------------------------------------------------------

NewProjectBuilder::NewProjectBuilder(Archive::DatabaseId databaseId, const FlavourDefinition& flavour,
                                     const FixtureLibrary* fixtureLibrary)
    : m_databaseId(databaseId), m_flavour(flavour), m_fixtureLibrary(fixtureLibrary)
{
}

void NewProjectBuilder::addFixtureModel(const GlobalFixtureModelKey& request)
{
    // Without a library, or for a key it does not know, the request is skipped silently and the
    // project is created without that model.
    const FixtureModel* definition = m_fixtureLibrary ? m_fixtureLibrary->findFixtureModelByKey(request) : nullptr;
    if (!definition || definition->spec.key.manufacturerId() == EXCLUDED_MANUFACTURER)
        return;
    // The functions the model uses must have project ids before mapFunctions() below translates
    // the model's indices.
    const bitvector indices = PellixOperations::functionIndicesOfModel(*definition);
    for (size_t index = indices.find_first(); index != bitvector::npos; index = indices.find_next(index))
        ensureFunction(uint32_t(index));

    // The library's definition is const and stays as it is; key and function indices are changed
    // in this copy only.
    auto* type = new FixtureModel(*definition);
    const FixtureModelKey key = type->spec.key;
    if (key.manufacturerId() == FixtureModelKey::CUSTOM_MANUFACTURER && !key.isValid()) {
        // A custom type without a key of its own gets one here, unique in this project.
        type->spec.key = FixtureModelKey(FixtureModelKey::CUSTOM_MANUFACTURER,
                                         m_customTypeCount % (uint32_t(FixtureModelKey::MODEL_MASK) + 1), 0);
        // Counts only the types that came without a valid key, so these get consecutive model
        // values. The modulo above keeps the value within MODEL_MASK.
        ++m_customTypeCount;
    }
    type->mapFunctions(m_functionMap);
    new_project_detail::addNew(type, m_databaseId);
}

// Makes sure a library function has a counterpart in the project and records its id in the map: an
// earlier mapping is kept, a project function of the same name is reused, and only otherwise is a
// new one created.
void NewProjectBuilder::ensureFunction(uint32_t libraryIndex)
{
    if (m_functionMap.contains(libraryIndex))
        return;
    // An index the library cannot name stays unmapped, as for types added later.
    if (!m_fixtureLibrary || libraryIndex >= m_fixtureLibrary->functions().size())
        return;
    const std::vector<Function>& definitions = m_fixtureLibrary->functions();
    const Function& definition = definitions[libraryIndex];
    // The name decides, not the index, so two library entries with the same name end up on one
    // project function.
    const int32_t existing = PellixOperations::functionNamed(definition.name, m_databaseId);
    if (existing >= 0) {
        m_functionMap[libraryIndex] = uint32_t(existing);
        return;
    }
    // The id is passed explicitly so that object and map entry agree. If the next id is 12,
    // library index 40 is mapped to 12 and the counter moves to 13; reused functions do not
    // advance it.
    new_project_detail::addNew(new Function(definition.name, definition.category), m_databaseId, m_nextFunctionId);
    m_functionMap[libraryIndex] = m_nextFunctionId;
    ++m_nextFunctionId;
}

void NewProjectBuilder::createSpace(const QString& name, const LayoutProperties& layoutProperties,
                                    const std::vector<BackgroundElement>& backgroundElements, int32_t defaultFade)
{
    auto* space = new Space();
    space->userId.setNumber(1);
    space->userId.setName(name);
    // A rectangle from the origin with the size of the layout, 8000 by 6000 by default, so space
    // and layout cover the same area.
    PellixOperations::setSpaceOutline(*space, QPolygonF(QRectF(QPointF(0, 0), QSizeF(layoutProperties.size))));
    // The matrix has to exist first, because the space stores its id.
    space->pixelMatrixId = createPixelMatrix();
    const Archive::ObjectId spaceId = new_project_detail::addNew(space, m_databaseId, 0);
    createLayout(spaceId, layoutProperties, backgroundElements);

    // The space's own scene, which switches its lighting off.
    auto content = Archive::create<StaticScene>(m_databaseId);
    // The scene points to its content by id, so the content is created before it. Neither of them
    // is given a user number here.
    auto scene = Archive::create<Scene>(m_databaseId);
    scene->type = Scene::StaticContent;
    scene->location = SpaceLocation(spaceId, QPointF(0, 0));
    scene->contentId = int32_t(content->objectId());
    // The database is named explicitly, since the default argument would look for the static scene
    // in the current database instead of the one being filled.
    ZelvoOperations::setStaticSceneFadeTime(int32_t(content->objectId()), defaultFade, m_databaseId);
}

Archive::ObjectId NewProjectBuilder::createPixelMatrix()
{
    const Archive::ObjectId matrixId = new_project_detail::addNew(new PixelMatrix(), m_databaseId);
    // The sampler is stored under the id of its matrix, which links the two without a reference
    // field. The matrix therefore goes first and the archive picks the id for both.
    new_project_detail::addNew(new FixtureSampler(), m_databaseId, matrixId);
    return matrixId;
}

void NewProjectBuilder::createLayout(Archive::ObjectId spaceId, const LayoutProperties& layoutProperties,
                                     const std::vector<BackgroundElement>& backgroundElements)
{
    auto* layout = new Layout();
    layout->setUserObjectId(UserObjectId(1, QString()));
    layout->setProperties(layoutProperties);
    layout->setExtraInt(int32_t(spaceId));
    // Comes after setProperties(), which sets the properties as a whole, and before the layout is
    // stored, so that the element ids are part of the stored object.
    addBackgroundElements(layout->properties(), backgroundElements);
    new_project_detail::addNew(layout, m_databaseId, 0);
}

void NewProjectBuilder::addBackgroundElements(LayoutProperties& layoutProperties,
                                              const std::vector<BackgroundElement>& backgroundElements)
{
    // The files were picked by the user for this project: they are imported into its
    // resource table, as an image added on the canvas is, so the new project shows them
    // at once and its first save copies them in. A path named by a stored project alone
    // is never followed.
    auto resources =
        Archive::edit<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID, m_databaseId);
    for (const BackgroundElement& description : backgroundElements) {
        auto* element = new BackgroundElement(description);
        const QFileInfo file(description.name());
        // The name of the description serves as the file path. If the file cannot be read or there
        // is no resource manager, the element is still added, just without an import.
        if (resources && file.isFile() && file.isReadable()) {
            // Drops the image id copied from the description before the file is attached.
            element->setImageUuid(QUuid());
            PellixOperations::attachBackgroundImage(*element, resources.get());
        }
        // The layout lists its elements by id, in the order of the descriptions.
        layoutProperties.backgroundElements.push_back(new_project_detail::addNew(element, m_databaseId));
    }
}

void NewProjectBuilder::applyCloudConnection(const CloudConnection& connection)
{
    // The project holds a copy of its own: the wizard's connection goes with the wizard.
    ZelvoOperations::setProjectCloudConnection(shareCloudConnection(connection.clone()), m_databaseId);
}

void NewProjectBuilder::createController(const QString& name, uint32_t interfaceType)
{
    auto* controller = new Controller();
    controller->setKind(new_project_detail::VGK_CONTROLLER_KIND);
    controller->setPatchCapacity(interfaceType);
    controller->setId(UserObjectId(1, QString()));
    controller->setSerialNumber(name);
    const auto features = Archive::getCurrent<GuiFeatures>(GuiFeatures::OBJECT_ID, m_databaseId);
    // Any state but Disabled gives the controller a DALI interface; missing features give none.
    // The interface must be set before the controller is stored below.
    if (features && features->state(new_project_detail::DALI_FEATURE) != GuiFeatures::Disabled)
        controller->setDaliInterface(createDaliInterface());
    // Id 0 is what the primary controller property and the owner of the universes refer to.
    new_project_detail::addNew(controller, m_databaseId, 0);
    addUniverse(UniverseAddress(UniverseAddress::Dmx, 0));
    addUniverse(UniverseAddress(UniverseAddress::Dmx, 1));
}

Archive::ObjectId NewProjectBuilder::createDaliInterface()
{
    // Stored first, because the id it receives is the address of its universe.
    const Archive::ObjectId interfaceId = new_project_detail::addNew(new DaliInterface(), m_databaseId);
    addUniverse(UniverseAddress(UniverseAddress::Dali, interfaceId));
    return interfaceId;
}

void NewProjectBuilder::addUniverse(const UniverseAddress& address)
{
    // Owned by the project's controller, object 0.
    new_project_detail::addNew(new Universe(0, address), m_databaseId);
}

void NewProjectBuilder::addTagSets(const std::set<uint8_t>& kinds)
{
    TagSetBuilder tagSets(m_flavour, m_databaseId);
    auto view = Archive::edit<ScheduleViewState>(ScheduleViewState::OBJECT_ID, m_databaseId);
    // Counts the sets really built, not the kinds requested, so a kind without a builder leaves no
    // gap: of three kinds with the second unsupported, the others get numbers 1 and 2.
    size_t built = 0;
    // The std::set yields each kind once and in ascending order, which fixes numbers and colours
    // whatever order the kinds were chosen in.
    for (const uint8_t kind : kinds) {
        auto set = tagSets.build(kind);
        if (!set)
            continue;
        set->userObjectId.setNumber(int32_t(built) + 1);
        // Colours follow the build order and start over after the tenth, so no stored sets have to
        // be counted as in createTagSet().
        set->colour = ZelvoOperations::TAG_SET_PALETTE[built % ZelvoOperations::TAG_SET_PALETTE.size()];
        // Each built set starts out checked in the schedule view; without a view state this step
        // is left out.
        if (view)
            view->setTagSetChecked(uint32_t(set->objectId()), true);
        ++built;
    }
}
