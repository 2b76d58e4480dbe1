/*
 * Fills a two-level item tree, themes with their skins beneath, and keeps side maps from theme
 * UUID and skin number to the items for quick lookup. The loader appends rows and records the
 * items together. The maps hold plain pointers to items the tree owns, so they are emptied
 * whenever the model is reset.
 */
#include "models/theme_library_model.h"

#include <QtGui/QImageReader>
#include <QtGui/QPixmap>

#include "appengine/theme_library.h"

namespace {

// A file name that would lead out of the theme's folder reads as a missing picture.
QPixmap pictureOf(const QString& folder, const QString& fileName)
{
    const QString path = ThemeLibrary::fileInsideFolder(folder, fileName);
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoDetectImageFormat(true);
    return QPixmap::fromImageReader(&reader);
}

} // namespace

ThemeLibraryModel::ThemeLibraryModel(QObject* parent)
    : QStandardItemModel(parent)
{
    // Clearing the model resets it and deletes its items; maps that outlived that would hand out
    // dangling pointers.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, &ThemeLibraryModel::forgetItems);
}

void ThemeLibraryModel::forgetItems()
{
    m_themes.clear();
    m_skins.clear();
}

QModelIndex ThemeLibraryModel::indexOfTheme(const QUuid& theme) const
{
    const auto found = m_themes.find(theme);
    // The index is asked of the item at each call, so it stays right when rows above it have
    // moved.
    return found == m_themes.end() ? QModelIndex() : found->second->index();
}

QModelIndex ThemeLibraryModel::indexOfSkin(const QUuid& theme, uint8_t skin) const
{
    const auto skins = m_skins.find(theme);
    if (skins == m_skins.end())
        return {};
    const auto found = skins->second.find(skin);
    return found == skins->second.end() ? QModelIndex() : found->second->index();
}

void loadThemeLibrary(ThemeLibraryModel& model, const ThemeLibrary& library)
{
    for (int position = 0; position < library.count(); ++position) {
        const ThemeInfo* theme = library.themeAt(position);
        if (!theme)
            continue;
        const ThemeFiles files = library.themeFiles(theme->uuid);

        auto* themeItem = new QStandardItem;
        themeItem->setData(theme->name, ThemeLibraryModel::NameRole);
        themeItem->setData(theme->uuid, ThemeLibraryModel::ThemeUuidRole);
        themeItem->setData(pictureOf(files.path, files.preview), ThemeLibraryModel::PictureRole);
        // try_emplace leaves an existing entry alone, so a repeated UUID adds a second row while
        // lookups keep finding the first.
        model.m_themes.try_emplace(theme->uuid, themeItem);
        // The model takes ownership of the item here. Skins are added afterwards, so views see the
        // theme row arrive before its children.
        model.appendRow(themeItem);

        std::map<uint8_t, QStandardItem*> skins;
        for (const SkinInfo& skin : theme->skins) {
            // A skin the manifest gives no picture for still gets its row, without a picture.
            const auto picture = files.skinPreviews.find(skin.id);
            auto* skinItem = new QStandardItem;
            skinItem->setData(int(skin.id), ThemeLibraryModel::SkinNumberRole);
            skinItem->setData(skin.name, ThemeLibraryModel::NameRole);
            skinItem->setData(picture == files.skinPreviews.end() ? QPixmap() : pictureOf(files.path, picture->second),
                              ThemeLibraryModel::PictureRole);
            themeItem->appendRow(skinItem);
            skins.try_emplace(skin.id, skinItem);
        }
        // A theme's skins are recorded as one map, also when it is empty. For a repeated UUID the
        // first theme's map stays whole, so skin lookups never mix the children of two rows.
        model.m_skins.try_emplace(theme->uuid, std::move(skins));
    }
}
