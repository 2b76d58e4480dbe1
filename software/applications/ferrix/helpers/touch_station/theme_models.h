#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QObject>
#include <QtCore/QUuid>

#include "archive/archive_ids.h"
#include "stations/touch_types.h"
#include "stream/bitvector.h"

class TagSortFilterModel;
class ThemeLibraryModel;
class ThemeModelCoordinator;
class LibraryServices;
class ThemeLibrary;
class TouchStationPropertyModel;
class UndoManager;
class ZelvoApplicationModels;

// The tag tree with, for every tag, its own skin or the default one.
class TaggedSkinsModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    enum Role
    {
        SkinRole = Qt::UserRole + 256,
        SkinTextRole = Qt::UserRole + 257,
    };
    using SkinMap = std::map<uint32_t, uint8_t>;

    // Null models: no tags; null library: no skin names.
    TaggedSkinsModel(ZelvoApplicationModels* models, const ThemeLibrary* library, ThemeModelCoordinator* coordinator,
                     QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row's own skin; none when it has none.
    std::optional<Touch::SkinId> tagSkin(const QModelIndex& index) const;
    void setSkinForTag(Archive::ObjectId tagId, Touch::SkinId skin);
    void clearTaggedSkins();
    QModelIndex indexOfTag(Archive::ObjectId tagId) const;
    QModelIndex indexOfTagSet(Archive::ObjectId tagSetId) const;
    const SkinMap& taggedSkins() const { return m_skins; }

private:
    const ThemeLibrary* m_library;
    ThemeModelCoordinator* m_coordinator;
    TagSortFilterModel* m_tags;
    SkinMap m_skins;
};

// The theme, default skin, skin tag set and current tag of the stations being configured,
// loaded from them at construction and written to them only by applyToStations.
class ThemeModelCoordinator : public QObject
{
    Q_OBJECT

public:
    // The theme libraries and the models outlive the coordinator; applyToStations pushes
    // to the undo manager.
    ThemeModelCoordinator(const bitvector& stations, TouchStationPropertyModel* propertyModel, UndoManager& undoManager,
                          const LibraryServices& libraries, ZelvoApplicationModels* models, QObject* parent = nullptr);

    void setCurrentThemeId(const QUuid& themeId);
    void setCurrentDefaultSkin(Touch::SkinId skin);
    void setCurrentSkinTagset(Archive::ObjectId tagSetId);
    void setCurrentTag(Archive::ObjectId tagId);

    const QUuid& currentThemeId() const { return m_themeId; }
    // The stations being configured show different themes, and none was chosen since.
    bool themesDiffer() const { return m_themesDiffer; }
    Touch::SkinId currentDefaultSkin() const { return m_defaultSkin; }
    // Absent while the stations link different tag sets; -1 while skins follow no tags.
    const std::optional<Archive::ObjectId>& currentSkinTagset() const { return m_skinTagSet; }
    Archive::ObjectId currentTag() const { return m_tag; }
    TaggedSkinsModel* taggedSkinsModel() const { return m_taggedSkins; }
    ThemeLibraryModel* themeLibraryModel() const;
    // The themes on offer as the library found them, with the archives it could not read.
    const ThemeLibrary* themeLibrary() const;

    void applyToStations();

signals:
    void currentThemeIdChanged(QUuid newThemeId);
    void currentDefaultSkinChanged(Touch::SkinId newDefaultSkin);
    void currentSkinTagsetChanged(Archive::ObjectId newTagset);
    void currentTagChanged(Archive::ObjectId newTag);

private:
    void loadFromStations();

    UndoManager& m_undoManager;
    const LibraryServices& m_libraries;
    bitvector m_stations;
    TouchStationPropertyModel* m_propertyModel;
    TaggedSkinsModel* m_taggedSkins;
    QUuid m_themeId;
    bool m_themesDiffer = false;
    Touch::SkinId m_defaultSkin = Touch::NO_SKIN_ID;
    std::optional<Archive::ObjectId> m_skinTagSet;
    Archive::ObjectId m_tag = Archive::INVALID_OBJECT;
};
