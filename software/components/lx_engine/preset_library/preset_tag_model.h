#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>

namespace PresetTemplates {

// The tags by which the preset template library can be narrowed, each with a check mark.
class TagModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Entry
    {
        QString tag;
        int32_t checkState = Qt::Unchecked;
    };

    explicit TagModel(QObject* parent = nullptr);

    // Replaces the tags, all unchecked; announces changed checks when one was checked.
    void setTags(const QStringList& tags);
    // Unchecks every tag and announces it, also when nothing was checked.
    void clearChecks();

    bool anyChecked() const;
    QStringList checkedTags() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void checkedTagsChanged();

private:
    std::vector<Entry> m_entries;
};

} // namespace PresetTemplates
