#pragma once

#include <QtCore/QPointer>
#include <QtCore/QSortFilterProxyModel>

#include "preset_library/preset_tag_model.h"

namespace PresetTemplates {

// The sorted and filtered view of the preset template library. It follows a tag model:
// while at least one tag is checked the tag filter is active.
class LibrarySortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // The source model's role that lists a preset template's categories (QStringList).
    static constexpr int CATEGORIES_ROLE = 258;

    explicit LibrarySortFilterModel(QObject* parent = nullptr);

    // Binds the tag model (null for none); binding the same model again changes nothing.
    void setTagModel(TagModel* tagModel);
    TagModel* tagModel() const { return m_tagModel; }

    // True while at least one tag of the bound model is checked.
    bool tagFilterActive() const { return m_tagFilter; }

protected:
    // With a tag checked, a row is kept only when its categories hold every checked tag
    // (compared case-sensitively); with none, every row is kept.
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // Natural order of the display texts: digit runs compare as numbers, so "Chase 9"
    // comes before "Chase 10", and white space is skipped.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    void onCheckedTagsChanged();

    QPointer<TagModel> m_tagModel;
    bool m_tagFilter = false;
};

} // namespace PresetTemplates
