#pragma once

#include <QtCore/QAbstractListModel>

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

class Library;

// The library as a list, one row per entry in the library's order, so that the preset
// picker's combo box and popup can show, filter and sort the templates. Follows the
// library's insertions, removals and data changes. GUI thread only.
class LibraryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles
    {
        PresetTemplateIdRole = Qt::UserRole + 1, // int: the entry's template number
        CategoriesRole,                          // QStringList: the factory's filter tags
        KindRole,                                // int: the factory's kind
    };

    // The kinds the picker tells apart; every other kind is an effect template.
    static constexpr int STATIC_SCENE_KIND = 100;
    static constexpr int MEDIA_KIND = 200;

    // The library is not owned and must outlive the model.
    explicit LibraryModel(const Library& library, QObject* parent = nullptr);

    // The first row with the number; invalid when no row has it.
    QModelIndex indexOfPresetTemplate(PresetTemplateId number) const;

    const Library& library() const { return m_library; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void onAllDataChanged();

    const Library& m_library;
};

} // namespace PresetTemplates
