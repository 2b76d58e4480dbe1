#pragma once

#include <climits>
#include <memory>

#include <QtCore/QIdentityProxyModel>
#include <QtWidgets/QWidget>

#include "archive/archive_ids.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/style/checked_item_delegate.h"

class QLabel;
class QListView;
class QSplitter;
class EnabledTagSetFilterModel;
class ScheduleColours;
class SchedulableTagSetsFilterModel;
class TagSortFilterModel;

// A list whose rows are ticked when the calendar view state shows their object. Ticking
// stores nothing here: the model asks for the change with checkedStateChanged, the
// calendar writes the view state, and the next read shows it.
class AbstractCheckableArchiveObjectModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    virtual bool isItemChecked(Archive::ObjectId id) const = 0;
    // The source role that holds a row's object id.
    virtual int idRole() const = 0;

signals:
    void checkedStateChanged(Archive::ObjectId itemId, bool visible);
};

// The tag sets whose events the calendar shows.
class CheckedVisibleTagSetModel : public AbstractCheckableArchiveObjectModel
{
    Q_OBJECT

public:
    using AbstractCheckableArchiveObjectModel::AbstractCheckableArchiveObjectModel;
    bool isItemChecked(Archive::ObjectId id) const override;
    int idRole() const override { return 256; }
};

// The spaces whose scene events the calendar shows.
class CheckedVisibleSpacesModel : public AbstractCheckableArchiveObjectModel
{
    Q_OBJECT

public:
    using AbstractCheckableArchiveObjectModel::AbstractCheckableArchiveObjectModel;
    bool isItemChecked(Archive::ObjectId id) const override;
    int idRole() const override { return 257; }
};

// Tag-set rows with a strip in the colour the calendar draws their events in.
class ScheduleTagSetDelegate : public CheckedItemDelegate
{
    Q_OBJECT

public:
    // The colours are not owned.
    ScheduleTagSetDelegate(ScheduleColours& colours, QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

private:
    ScheduleColours& m_colours;
};

// Space rows with a strip in the space's colour.
class ScheduleSpaceDelegate : public CheckedItemDelegate
{
    Q_OBJECT

public:
    explicit ScheduleSpaceDelegate(QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

    int colourRole = INT_MAX;
};

// The calendar's filter below its month calendar: which tag sets' events ("Tag events")
// and which spaces' scene events ("Scene events") the views show.
class EventFilterWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    // The models and colours are not owned.
    EventFilterWidget(QAbstractItemModel* tagModel, QAbstractItemModel* spaceModel, ScheduleColours& colours,
                      QWidget* parent = nullptr);
    ~EventFilterWidget() override;

    void retranslateUi() override;
    // Keeps the splitter's position in the calendar view state.
    void saveSplitterPosition() const;

    QSplitter* splitter() const { return m_splitter; }
    QListView* tagSetList() const { return m_tagSetList; }
    QListView* spaceList() const { return m_spaceList; }
    QWidget* tagSetHalf() const { return m_tagSetHalf; }
    CheckedVisibleTagSetModel* tagSetModel() const { return m_tagSetModel.get(); }
    CheckedVisibleSpacesModel* spaceModel() const { return m_spaceModel.get(); }

signals:
    void tagSetVisibilityChanged(Archive::ObjectId tagSetId, bool visible);
    void spaceVisibilityChanged(Archive::ObjectId spaceId, bool visible);

private:
    QWidget* makeHalf(QLabel*& title, QListView*& list);

    std::unique_ptr<TagSortFilterModel> m_sorted;
    std::unique_ptr<EnabledTagSetFilterModel> m_enabled;
    std::unique_ptr<SchedulableTagSetsFilterModel> m_schedulable;
    std::unique_ptr<CheckedVisibleTagSetModel> m_tagSetModel;
    std::unique_ptr<CheckedVisibleSpacesModel> m_spaceModel;
    QSplitter* m_splitter = nullptr;
    QWidget* m_tagSetHalf = nullptr;
    QLabel* m_tagSetTitle = nullptr;
    QLabel* m_spaceTitle = nullptr;
    QListView* m_tagSetList = nullptr;
    QListView* m_spaceList = nullptr;
};
