#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QUuid>
#include <QtGui/QStandardItemModel>

class QStandardItem;
class ThemeLibrary;

// The touch-panel themes the theme library found, each with its skins under it, for the
// touch-station pages' theme and skin chooser. The name is in NameRole and the picture in
// PictureRole; there is no display text. GUI thread only.
class ThemeLibraryModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Role : int
    {
        ThemeUuidRole = Qt::UserRole + 1,  // 257, theme rows: QUuid
        SkinNumberRole = Qt::UserRole + 2, // 258, skin rows: int
        PictureRole = Qt::UserRole + 3,    // 259: QPixmap, null when the file is missing or unreadable
        NameRole = Qt::UserRole + 4,       // 260: QString
    };

    explicit ThemeLibraryModel(QObject* parent = nullptr);

    // Invalid when the theme, or the skin under it, is not in the model. Where a theme or
    // a skin number was appended twice, the first row is the one found.
    QModelIndex indexOfTheme(const QUuid& theme) const;
    QModelIndex indexOfSkin(const QUuid& theme, uint8_t skin) const;

private:
    friend void loadThemeLibrary(ThemeLibraryModel& model, const ThemeLibrary& library);

    void forgetItems();

    std::map<QUuid, QStandardItem*> m_themes;
    std::map<QUuid, std::map<uint8_t, QStandardItem*>> m_skins;
};

// Appends the library's themes in its order; the caller clears the model first to load anew.
void loadThemeLibrary(ThemeLibraryModel& model, const ThemeLibrary& library);
