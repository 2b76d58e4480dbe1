#pragma once

#include <array>
#include <memory>

#include <QtCore/QAbstractProxyModel>
#include <QtWidgets/QBoxLayout>

#include "archive/archive_ids.h"
#include "helpers/configure_integrations/integration_commit_note.h"
#include "widgets/grouping_list_view.h"
#include "widgets/util/helper/helper_page.h"

namespace Archive {
class ObjectTransponder;
}
class QComboBox;
class QGridLayout;
class QLabel;
class SpaceOrTagSetComboBox;
class UndoManager;
class ZelvoApplicationModels;
class ZelvoTitleLabel;
class ZelvoUniverseProxyModel;
class ZelvoUniverseSortFilterModel;

// The spaces of a space model followed by extra rows that each hold one value (-1 reads
// "Ignore"); the intensity boxes of the DALI page share one.
class DaliIntegrationSpaceModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    DaliIntegrationSpaceModel(QAbstractItemModel* sourceModel, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void setSourceModel(QAbstractItemModel* model) override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

private:
    int sourceRows() const;

    std::vector<int32_t> m_extra{-1};
    std::vector<QMetaObject::Connection> m_connections;
};

// The project's DALI universes, grouped.
class DaliUniverseListView : public GroupingListView
{
    Q_OBJECT

public:
    DaliUniverseListView(QAbstractItemModel* universeModel, QWidget* parent = nullptr);

    ZelvoUniverseSortFilterModel* universes() const { return m_universes; }

signals:
    void universeChanged(Archive::ObjectId universeId);

private:
    ZelvoUniverseSortFilterModel* m_universes;
};

// Reports every layout pass, so that the columns below can follow the header.
class ColumnHeaderLayout : public QHBoxLayout
{
    Q_OBJECT

public:
    using QHBoxLayout::QHBoxLayout;
    void setGeometry(const QRect& rect) override;

signals:
    void columnsChanged();
};

class ConfigureDaliIntegrationPage : public HelperPage
{
    Q_OBJECT

public:
    static constexpr int GROUP_COUNT = 16;

    ConfigureDaliIntegrationPage(HelperWidget* helper, UndoManager& undoManager, ZelvoApplicationModels& models,
                                 ZelvoUniverseProxyModel* universes);
    ~ConfigureDaliIntegrationPage() override;

    void retranslateUi() override;
    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    void onUniverseChanged(Archive::ObjectId universeId);
    void reloadMappings();

    int32_t currentInterface() const { return m_interface; }
    DaliUniverseListView* universeList() const { return m_universeList; }
    QWidget* leftPanel() const { return m_leftPanel; }
    QWidget* rightPanel() const { return m_rightPanel; }
    QComboBox* intensityBox(int group) const { return m_intensity[size_t(group)]; }
    SpaceOrTagSetComboBox* sceneRecallBox(int group) const { return m_sceneRecall[size_t(group)]; }
    // Under the title while Commit is off: why, as its tool tip says.
    QLabel* commitNote() const { return m_commitNote; }

private:
    UndoManager& m_undoManager;
    ZelvoApplicationModels& m_models;
    std::unique_ptr<Archive::ObjectTransponder> m_transponder;
    int32_t m_interface = -1;
    DaliIntegrationSpaceModel* m_spaces;
    ZelvoTitleLabel* m_title;
    IntegrationCommitNote* m_commitNote;
    QWidget* m_leftPanel;
    QLabel* m_caption;
    DaliUniverseListView* m_universeList;
    QWidget* m_rightPanel;
    std::array<QLabel*, 3> m_headers{};
    std::array<QLabel*, GROUP_COUNT> m_groupLabels{};
    std::array<QComboBox*, GROUP_COUNT> m_intensity{};
    std::array<SpaceOrTagSetComboBox*, GROUP_COUNT> m_sceneRecall{};
    bool m_reloadQueued = false;
};
