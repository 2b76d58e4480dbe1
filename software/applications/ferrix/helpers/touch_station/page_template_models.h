#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>

#include "archive/archive_ids.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "stations/touch_station.h"
#include "stations/touch_types.h"
#include "stream/bitvector.h"

class CheckableTagSetProxyModel;
class ChildSpaceFilterModel;
class EditableTagSetFilterModel;
class QUndoStack;
class TagSortFilterModel;
class SpaceGroupCache;
class ZelvoApplicationModels;

namespace Touch {

using FixturePageKeys = std::vector<FixturePageKey>;
using PageTemplateTypes = std::set<PageTemplateType>;

// Makes the page keys, their lists and the sets of page types known to Qt by name, so
// that they travel in QVariants and through signals. Idempotent.
void registerPageTemplateModelTypes();

// Whether a page type is one of the fixture (space or group) pages or of the project pages,
// and whether a page list holds a page of the type.
bool isFixturePageType(uint8_t type);
bool isProjectPageType(uint8_t type);
bool pageListHolds(const PageSet::PageList& list, uint8_t type);

// The page set's default page when it is a fixture page: the page type and the object.
bool isSpaceDefaultPage(const PageIdentifier& page);
bool isGroupDefaultPage(const PageIdentifier& page);
bool isProjectDefaultPage(const PageIdentifier& page);
// The theme's own default page (type 255, no object).
PageIdentifier themeDefaultPage();
// A fixture page of the object; the theme's default page for a type that is no fixture
// page type or an object id of -1.
PageIdentifier fixtureDefaultPage(uint8_t type, const FixturePageKey& key);
// A project page; the theme's default page for a type that is no project page type.
PageIdentifier projectDefaultPage(uint8_t type);

} // namespace Touch

Q_DECLARE_METATYPE(Touch::FixturePageKey)
Q_DECLARE_METATYPE(Touch::PageTemplateTypes)
Q_DECLARE_METATYPE(WelcomePageSettings)

// Which fixture page templates, with which options, each space and group offers while the
// configuration helper is open. A key may map to an empty list.
class ActiveFixturePageTemplates : public QObject
{
    Q_OBJECT

public:
    using Map = std::map<Touch::FixturePageKey, PageSet::PageList>;

    using QObject::QObject;

    PageSet::PageList pageTemplateEntries(const Touch::FixturePageKey& key) const;
    Touch::PageTemplateTypes activePageTemplates(const Touch::FixturePageKey& key) const;
    // Templates 0 to 4 to their option flags; a template that is not active maps to 0.
    std::map<Touch::PageTemplateType, uint32_t> pageTemplateOptions(const Touch::FixturePageKey& key) const;
    const Map& pageTemplates() const { return m_templates; }

    void setPageTemplates(const Map& templates);
    // Each answers whether anything changed; the many-key forms announce once.
    bool setPageTemplateActive(const Touch::FixturePageKey& key, Touch::PageTemplateType type, bool active);
    bool setPageTemplateActive(const Touch::FixturePageKeys& keys, Touch::PageTemplateType type, bool active);
    bool setPageTemplateOptionActive(const Touch::FixturePageKey& key, Touch::PageTemplateType type,
                                     uint32_t option, bool active);
    bool setPageTemplateOptionActive(const Touch::FixturePageKeys& keys, Touch::PageTemplateType type,
                                     uint32_t option, bool active);

signals:
    void pageTemplatesChanged(Touch::FixturePageKeys keys);

private:
    bool activate(const Touch::FixturePageKey& key, Touch::PageTemplateType type, bool active);
    bool activateOption(const Touch::FixturePageKey& key, Touch::PageTemplateType type, uint32_t option,
                        bool active);

    Map m_templates;
};

// The spaces and groups under the stations' space, each group under its space before the
// space's child spaces, with each node's active fixture templates.
class FixturePageModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Role
    {
        KeyRole = Qt::UserRole + 1,
        TemplatesRole = Qt::UserRole + 2,
        SummaryRole = Qt::UserRole + 3,
    };

    // Null groups: a space lists no groups.
    FixturePageModel(ActiveFixturePageTemplates* templates, SpaceGroupCache* groups, QObject* parent = nullptr);

    // Empties the model and, unless the id is -1, adds the space's tree.
    void setRootSpace(Archive::ObjectId spaceId);
    QModelIndex indexOfKey(const Touch::FixturePageKey& key) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void addSpace(Archive::ObjectId spaceId, QStandardItem* parent);
    void onPageTemplatesChanged(const Touch::FixturePageKeys& keys);

    SpaceGroupCache* m_groups;
    ActiveFixturePageTemplates* m_templates;
    std::map<Touch::FixturePageKey, QStandardItem*> m_items;
};

// The switches and options of the five fixture templates for the spaces and groups chosen
// in the tree; edits go as commands on the given undo stack and change only the active
// templates.
class FixturePagePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    FixturePagePropertyModel(ActiveFixturePageTemplates* templates, QUndoStack* undoStack, QObject* parent = nullptr);

    // The template's enabled flag is the template's number; an option is the option flag
    // shifted up by 16 bits and combined with the template.
    static int propertyId(Touch::PageTemplateType type, uint32_t option = 0);
    static std::pair<Touch::PageTemplateType, uint32_t> decodePropertyId(int propertyId);

    void setSelection(const Touch::FixturePageKeys& keys);
    const Touch::FixturePageKeys& selection() const { return m_selection; }

    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    Flags flags(int propertyId) const override;
    QList<int> propertyIds() const override { return m_ids; }

    void commitPageTemplateActiveForSelection(Touch::PageTemplateType type, bool active);
    void commitPageTemplateOptionActiveForSelection(Touch::PageTemplateType type, uint32_t option, bool active);

private:
    // A value seen over the selection: 0 nothing seen, 2 all agree, 1 they differ.
    struct Aggregate
    {
        bool value = false;
        int state = 0;
        void fold(bool seen);
    };

    void refresh();

    ActiveFixturePageTemplates* m_templates;
    QUndoStack* m_undoStack;
    QList<int> m_ids;
    Touch::FixturePageKeys m_selection;
    bool m_hasGroup = false;
    std::map<Touch::PageTemplateType, Aggregate> m_enabled;
    std::map<std::pair<Touch::PageTemplateType, uint32_t>, Aggregate> m_options;
};

// The project pages a station may show (Welcome, Spaces, Tags, Schedule, in that order),
// which of them are checked, and the custom names of the five project page types.
class ProjectPageTemplatesModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Role
    {
        TypeRole = Qt::UserRole + 1,
        DescriptionRole = Qt::UserRole + 2,
    };

    explicit ProjectPageTemplatesModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The display role renames a project page; other roles go to the items.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QString pageName(Touch::PageTemplateType type) const;
    std::map<uint8_t, QString> pageNames() const;
    QModelIndex indexOfPageTemplate(Touch::PageTemplateType type) const;
    bool isPageEnabled(Touch::PageTemplateType type) const;
    void loadFromStation(const TouchStation& station);

private:
    std::map<Touch::PageTemplateType, QString> m_names;
};

// Hides the rows of the given project page types.
class PageTypeFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    PageTypeFilterModel(Touch::PageTemplateTypes hidden, QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    Touch::PageTemplateTypes m_hidden;
};

// Owns the page models of the configuration helper: loads them from the first station,
// keeps the working page set the pages edit and writes everything to the stations when
// the helper finishes.
class PageModelCoordinator : public QObject
{
    Q_OBJECT

public:
    // The hidden-tag-set bit vectors cover this many tag sets.
    static constexpr size_t HIDDEN_TAG_SET_BITS = 40;

    // Null models: no spaces and no tags to choose from.
    PageModelCoordinator(const bitvector& stations, ZelvoApplicationModels* models, SpaceGroupCache* groups,
                         QObject* parent = nullptr);
    ~PageModelCoordinator() override;

    FixturePageModel* fixturePageModel() const { return m_fixturePages; }
    ChildSpaceFilterModel* childSpaceFilterModel() const { return m_childSpaces; }
    EditableTagSetFilterModel* editableTagSetModel() const { return m_editableTagSets; }
    ActiveFixturePageTemplates* activeTemplates() const { return m_activeTemplates; }
    ProjectPageTemplatesModel* projectPagesModel() const { return m_projectPages; }
    CheckableTagSetProxyModel* hiddenTagSetModel() const { return m_hiddenTagSets; }
    const std::vector<PageSet>& storedPageSets() const { return m_storedPageSets; }
    PageSet& workingPageSet() { return m_pageSet; }
    const PageSet& workingPageSet() const { return m_pageSet; }

    void reloadPageSet();
    void storePageSet();
    // The working page set as it stands on the pages now, before any page stores it: its
    // fixture pages, the project pages switched on and a default page that still exists.
    PageSet currentPageSet() const;
    void updateProjectPages();
    void checkDefaultPage();
    std::set<Touch::FixturePageKey> keysWithPageTemplate(uint8_t type) const;
    bool setWelcomePageSettings(const WelcomePageSettings& settings);
    std::map<int, QString> welcomeZoneImages() const;
    void applyToStations();

signals:
    void welcomePageOptionsChanged(WelcomePageSettings welcomePageSettings);

private:
    void loadFromStation(const TouchStation& station);
    void loadHiddenTagSets();

    bitvector m_stations;
    ActiveFixturePageTemplates* m_activeTemplates;
    FixturePageModel* m_fixturePages;
    ChildSpaceFilterModel* m_childSpaces;
    TagSortFilterModel* m_sortedTags;
    EditableTagSetFilterModel* m_editableTagSets;
    ProjectPageTemplatesModel* m_projectPages;
    CheckableTagSetProxyModel* m_hiddenTagSets;
    std::vector<PageSet> m_storedPageSets;
    PageSet m_pageSet;
};
