#include "helpers/configure_integrations/configure_dali_integration_page.h"

#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>

#include "appengine/style/zelvo_style.h"
#include "archive/object_transponder.h"
#include "archive/typed_access.h"
#include "dali/dali_integration_settings.h"
#include "helpers/configure_integrations/configure_integrations_helper.h"
#include "helpers/configure_integrations/integration_commit_note.h"
#include "helpers/configure_integrations/space_or_tag_set_combo_box.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "models/space_model.h"
#include "models/zelvo_application_models.h"
#include "models/zelvo_universe_proxy_model.h"
#include "output/universe.h"
#include "output/universe_address.h"
#include "ru_dev/commands/integration_settings_commands.h"
#include "widgets/style/grouped_universe_item_delegate.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

namespace dali_integration_page_detail {

constexpr int OBJECT_ID_ROLE = Qt::UserRole + 1; // 257
constexpr int UNIVERSE_GROUP_ROLE = Qt::UserRole + 11; // 267

} // namespace dali_integration_page_detail

using namespace dali_integration_page_detail;

// --- DaliIntegrationSpaceModel ---------------------------------------------------------------

DaliIntegrationSpaceModel::DaliIntegrationSpaceModel(QAbstractItemModel* sourceModel, QObject* parent)
    : QAbstractProxyModel(parent)
{
    setSourceModel(sourceModel);
}

int DaliIntegrationSpaceModel::sourceRows() const
{
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

QModelIndex DaliIntegrationSpaceModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= columnCount() || parent.isValid() || row < 0)
        return QModelIndex();
    if (row < sourceRows())
        return mapFromSource(sourceModel()->index(row, column));
    if (row < rowCount())
        return createIndex(row, column, const_cast<int32_t*>(&m_extra[size_t(row - sourceRows())]));
    return QModelIndex();
}

QModelIndex DaliIntegrationSpaceModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int DaliIntegrationSpaceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : sourceRows() + int(m_extra.size());
}

int DaliIntegrationSpaceModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant DaliIntegrationSpaceModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && index.row() >= sourceRows()) {
        const int32_t value = m_extra[size_t(index.row() - sourceRows())];
        switch (role) {
        case Qt::DisplayRole:
            return value == -1 ? tr("Ignore") : QVariant();
        case Qt::DecorationRole:
            return QVariant();
        case OBJECT_ID_ROLE:
            return value;
        default:
            return QVariant();
        }
    }
    return QAbstractProxyModel::data(index, role);
}

Qt::ItemFlags DaliIntegrationSpaceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= sourceRows())
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return QAbstractProxyModel::flags(index);
}

QModelIndex DaliIntegrationSpaceModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.row() >= sourceRows())
        return QModelIndex();
    return sourceModel()->index(proxyIndex.row(), proxyIndex.column());
}

QModelIndex DaliIntegrationSpaceModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel())
        return QModelIndex();
    return createIndex(sourceIndex.row(), sourceIndex.column(), nullptr);
}

void DaliIntegrationSpaceModel::setSourceModel(QAbstractItemModel* model)
{
    if (model == sourceModel())
        return;
    beginResetModel();
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        m_connections = {
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                        emit dataChanged(mapFromSource(from), mapFromSource(to), roles);
                    }),
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); }),
            connect(model, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); }),
            connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex&, int first, int last) { beginInsertRows(QModelIndex(), first, last); }),
            connect(model, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); }),
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex&, int first, int last) { beginRemoveRows(QModelIndex(), first, last); }),
            connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); }),
        };
    }
    endResetModel();
}

// --- DaliUniverseListView --------------------------------------------------------------------

DaliUniverseListView::DaliUniverseListView(QAbstractItemModel* universeModel, QWidget* parent)
    : GroupingListView(parent), m_universes(new ZelvoUniverseSortFilterModel(this))
{
    setObjectName(QStringLiteral("daliUniverseList"));
    m_universes->setSourceModel(universeModel);
    m_universes->setOutputType(UniverseAddress::Dali);
    m_universes->sort(0);
    setModel(m_universes);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setGroupRole(UNIVERSE_GROUP_ROLE);
    setItemDelegate(new GroupedUniverseItemDelegate(this));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        emit universeChanged(selected.size() == 1 ? Archive::ObjectId(selected.front().data(OBJECT_ID_ROLE).toUInt())
                                                  : Archive::ObjectId(-1));
    });
}

// --- ColumnHeaderLayout ----------------------------------------------------------------------

void ColumnHeaderLayout::setGeometry(const QRect& rect)
{
    QHBoxLayout::setGeometry(rect);
    if (count() > 0)
        emit columnsChanged();
}

// --- ConfigureDaliIntegrationPage ------------------------------------------------------------

ConfigureDaliIntegrationPage::ConfigureDaliIntegrationPage(HelperWidget* helper, UndoManager& undoManager,
                                                           ZelvoApplicationModels& models,
                                                           ZelvoUniverseProxyModel* universes)
    : HelperPage(std::make_unique<HelperUndoManager>(undoManager), helper),
      m_undoManager(undoManager),
      m_models(models),
      m_transponder(std::make_unique<Archive::ObjectTransponder>(Archive::arrayOf<DaliIntegrationSettings>(),
                                                                 DaliIntegrationSettings::OBJECT_ID)),
      m_spaces(new DaliIntegrationSpaceModel(models.spaces(), this)),
      m_title(new ZelvoTitleLabel(this)),
      m_commitNote(new IntegrationCommitNote(QStringLiteral("daliCommitNote"), this)),
      m_leftPanel(new QWidget(this)),
      m_caption(new QLabel(m_leftPanel)),
      m_universeList(new DaliUniverseListView(universes, m_leftPanel)),
      m_rightPanel(new QWidget(this))
{
    setObjectName(QStringLiteral("configureDaliIntegrationPage"));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    auto* left = new QVBoxLayout(m_leftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    m_caption->setFont(ZelvoStyle::subtitleFont());
    m_caption->setAlignment(Qt::AlignCenter);
    left->addWidget(m_caption);
    left->addWidget(m_universeList, 1);

    auto* right = new QVBoxLayout(m_rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    auto* header = new QWidget(m_rightPanel);
    auto* headerLayout = new ColumnHeaderLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    const int stretches[] = {0, 1, 1};
    for (size_t i = 0; i < m_headers.size(); ++i) {
        m_headers[i] = new QLabel(header);
        m_headers[i]->setAlignment(i == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        headerLayout->addWidget(m_headers[i], stretches[i]);
    }
    right->addWidget(header);

    auto* scroll = new SemiScrollArea(Qt::Vertical, m_rightPanel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    auto* content = new QWidget(scroll);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(GROUP_COUNT, 1);
    for (int group = 0; group < GROUP_COUNT; ++group) {
        auto* label = new QLabel(QString::number(group), content);
        label->setFont(ZelvoStyle::titleFont());
        label->setAlignment(Qt::AlignCenter);
        auto* intensity = new QComboBox(content);
        intensity->setObjectName(QStringLiteral("intensityBox%1").arg(group));
        intensity->setModel(m_spaces);
        auto* recall = new SpaceOrTagSetComboBox(m_models, content);
        recall->setObjectName(QStringLiteral("sceneRecallBox%1").arg(group));
        for (QWidget* box : {static_cast<QWidget*>(intensity), static_cast<QWidget*>(recall)})
            box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        grid->addWidget(label, group, 0);
        grid->addWidget(intensity, group, 1);
        grid->addWidget(recall, group, 2);
        m_groupLabels[size_t(group)] = label;
        m_intensity[size_t(group)] = intensity;
        m_sceneRecall[size_t(group)] = recall;

        connect(intensity, &QComboBox::activated, this, [this, group](int row) {
            if (m_interface == -1)
                return;
            const int32_t target = m_spaces->index(row, 0).data(OBJECT_ID_ROLE).toInt();
            m_undoManager.push(
                new SetDaliIntegrationIntensityMasterCommand(uint32_t(m_interface), uint32_t(group), target));
        });
        connect(recall, &SpaceOrTagSetComboBox::activated, this,
                [this, group](Archive::ArrayId arrayId, Archive::ObjectId objectId) {
                    if (m_interface == -1)
                        return;
                    m_undoManager.push(new SetDaliIntegrationSceneRecallCommand(
                        uint32_t(m_interface), uint32_t(group), arrayId, int32_t(objectId)));
                });
    }
    scroll->setWidget(content);
    right->addWidget(scroll, 1);
    connect(headerLayout, &ColumnHeaderLayout::columnsChanged, this,
            [this, grid] { grid->setColumnMinimumWidth(0, m_headers[0]->width()); });
    m_rightPanel->hide();

    splitter->addWidget(m_leftPanel);
    splitter->addWidget(m_rightPanel);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({int(Korvel::dpiScaled(120)), 0});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    // A project without a DALI interface showed a page empty but for its title: the note
    // says why, as Commit's tool tip does.
    layout->addWidget(m_commitNote);
    layout->addWidget(splitter, 1);
    connect(this, &HelperPage::validityChanged, this, [this] { m_commitNote->showReason(invalidReason()); });

    connect(this->undoManager()->stack(), &QUndoStack::indexChanged, this, &HelperPage::validityChanged);
    connect(m_universeList, &DaliUniverseListView::universeChanged, this,
            &ConfigureDaliIntegrationPage::onUniverseChanged);
    connect(m_transponder.get(), &Archive::ObjectTransponder::objectChanged, this, [this] {
        if (m_reloadQueued)
            return;
        m_reloadQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_reloadQueued = false;
            reloadMappings();
            emit validityChanged();
        });
    });
    retranslateUi();
}

ConfigureDaliIntegrationPage::~ConfigureDaliIntegrationPage() = default;

void ConfigureDaliIntegrationPage::retranslateUi()
{
    m_title->setText(tr("Configure the DALI integration"));
    m_caption->setText(tr("DALI interface"));
    m_headers[0]->setText(tr("DALI group"));
    m_headers[1]->setText(tr("Intensity"));
    m_headers[2]->setText(tr("Scene recall"));
    setFinishButtonText(tr("Commit"));
    m_commitNote->showReason(invalidReason());
}

bool ConfigureDaliIntegrationPage::isValid() const
{
    return undoManager()->canUndo();
}

QString ConfigureDaliIntegrationPage::invalidReason() const
{
    if (isValid())
        return QString();
    if (m_universeList->model()->rowCount() == 0)
        return tr("The project has no DALI interface to configure.");
    if (m_interface == -1)
        return tr("Choose a DALI interface first.");
    return tr("Nothing to commit yet: choose an intensity or a scene recall for a DALI group first.");
}

void ConfigureDaliIntegrationPage::pageEntered()
{
    const int rows = m_universeList->model()->rowCount();
    m_leftPanel->setVisible(rows > 1);
    if (rows == 0) {
        m_universeList->selectionModel()->clear();
        onUniverseChanged(Archive::ObjectId(-1));
    } else {
        m_universeList->selectionModel()->select(m_universeList->model()->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect);
        m_universeList->selectionModel()->setCurrentIndex(m_universeList->model()->index(0, 0),
                                                          QItemSelectionModel::NoUpdate);
    }
    emit validityChanged();
}

void ConfigureDaliIntegrationPage::onUniverseChanged(Archive::ObjectId universeId)
{
    m_interface = -1;
    if (universeId != Archive::ObjectId(-1)) {
        const auto universe = Archive::get<Universe>(universeId);
        if (universe && universe->address().kind() == UniverseAddress::Dali)
            m_interface = int32_t(universe->address().value());
    }
    m_rightPanel->setVisible(m_interface != -1);
    reloadMappings();
    // The reason a disabled Commit gives follows the interface shown.
    emit validityChanged();
}

void ConfigureDaliIntegrationPage::reloadMappings()
{
    const auto settings = Archive::get<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID);
    for (int group = 0; group < GROUP_COUNT; ++group) {
        const int32_t space =
            settings && m_interface != -1 ? settings->intensityMasterTarget(uint32_t(m_interface), uint32_t(group)) : -1;
        int row = -1;
        for (int r = 0; r < m_spaces->rowCount() && row < 0; ++r) {
            if (m_spaces->index(r, 0).data(OBJECT_ID_ROLE).toInt() == space)
                row = r;
        }
        {
            const QSignalBlocker blocker(m_intensity[size_t(group)]);
            m_intensity[size_t(group)]->setCurrentIndex(row);
        }
        const std::pair<int32_t, int32_t> recall = settings && m_interface != -1
            ? settings->sceneRecallTarget(uint32_t(m_interface), uint32_t(group))
            : std::pair<int32_t, int32_t>(-1, -1);
        m_sceneRecall[size_t(group)]->setValue(recall.first, Archive::ObjectId(recall.second));
    }
}

bool ConfigureDaliIntegrationPage::pageLeft(HelperLeaveReason reason)
{
    return leaveProtocolPage(*this, reason);
}
