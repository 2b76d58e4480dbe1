/*
 * Builds the pages on which KiNET power supplies are listed, searched for on the network, and
 * added to or deleted from the project. A scan runs in the progress page, which pumps events until
 * the last step or a cancel, while the supplies found collect in a model shared with the page that
 * offers them. That page sees the model through a one-column proxy, and its view's selection
 * decides what can be added. The library page builds supplies from a type and a quantity instead.
 * Adding and deleting go through the undo manager as commands, and the lists then follow the
 * signals of their models.
 */
#include "helpers/configure_outputs/kinet_output_pages.h"

#include <algorithm>
#include <map>
#include <string>

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "appengine/kinet_discovery_searcher.h"
#include "appengine/services/device_services.h"
#include "appengine/usage_tracker.h"
#include "commands/universe_commands.h"
#include "core/progress_handler.h"
#include "helpers/configure_outputs/universe_helper_pages.h"
#include "kinet_library/discovered_kinet_power_supplies.h"
#include "kinet_library/kinet_power_supply_library.h"
#include "kinet_library/kinet_roles.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "models/zelvo_application_models.h"
#include "models/zelvo_kinet_power_supply_model.h"
#include "naming/object_names.h"
#include "os/net/network_adapters.h"
#include "widgets/action_texts.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace kinet_output_pages_detail {

// Looks a text up under an explicitly named context, so that free code and lambdas can translate
// too. With n left at -1 a "%n" in the text is not replaced; with n = 3 it becomes 3 and picks the
// plural form.
QString kinetText(const char* context, const char* source, int n = -1)
{
    return QCoreApplication::translate(context, source, nullptr, n);
}

// The role and the columns below belong to the model of the project's supplies. They do not fit
// the model of discovered supplies, whose columns DiscoveredPowerSupplyRoleToColumnMapper gives.
constexpr int SUPPLY_ID_ROLE = Qt::UserRole + 1;
constexpr int SUPPLY_TYPE_COLUMN = 1;
constexpr int SUPPLY_ADDRESS_COLUMN = 3;
// Each interface counts 100 steps of the scan's progress.
constexpr int STEPS_PER_INTERFACE = 100;
// Both the upper end of the quantity box and the number quoted when a typed quantity is refused,
// so the two cannot drift apart.
constexpr int MAX_SUPPLY_QUANTITY = 100;

} // namespace kinet_output_pages_detail

using namespace kinet_output_pages_detail;

// --- DiscoveredPowerSupplyRoleToColumnMapper ----------------------------------------------------

int DiscoveredPowerSupplyRoleToColumnMapper::columnOf(int role)
{
    // The numbers are columns of the proxy's source model. -1 stands for a role without a column,
    // which KinetPowerSupplyListModel::data() answers with an empty value.
    switch (role) {
    case TypeRole:
        return 0;
    case NameRole:
        return 1;
    case IpAddressRole:
        return 2;
    default:
        return -1;
    }
}

// --- KinetPowerSupplyListModel ------------------------------------------------------------------

KinetPowerSupplyListModel::KinetPowerSupplyListModel(QObject* parent) : QAbstractProxyModel(parent) {}

// Changes the source inside one model reset, so that views drop all they know of the old rows. A
// null source is allowed: nothing is connected and the list is empty.
void KinetPowerSupplyListModel::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    // The handles of the old source are of no use once cut. Left connected, a former source would
    // still insert and remove rows in this model.
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // A reset of the source is passed on as its two halves, so that this model is in reset for
        // just as long as its source is.
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                                 &KinetPowerSupplyListModel::beginResetModel);
        m_connections << connect(source, &QAbstractItemModel::modelReset, this,
                                 &KinetPowerSupplyListModel::endResetModel);
        // Rows map one to one, so first and last are passed on unchanged. Only top-level rows
        // count, and the begin and end handlers must make the same test: a begin without its end
        // would leave the model in the middle of an insertion.
        m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                 [this](const QModelIndex& parent, int first, int last) {
                                     if (!parent.isValid())
                                         beginInsertRows(QModelIndex(), first, last);
                                 });
        m_connections << connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
            if (!parent.isValid())
                endInsertRows();
        });
        // Removal keeps the same pairing as insertion. The begin half must run while the source
        // still has the rows, so that views can still read them.
        m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this](const QModelIndex& parent, int first, int last) {
                                     if (!parent.isValid())
                                         beginRemoveRows(QModelIndex(), first, last);
                                 });
        m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent) {
            if (!parent.isValid())
                endRemoveRows();
        });
        // A change of any cell of a row may change its texts or its flags.
        m_connections << connect(source, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                     if (topLeft.parent().isValid())
                                         return;
                                     // The columns fold into column 0: a change of cells (4,1) to
                                     // (6,2) in the source is reported as rows 4 to 6 of column 0.
                                     // No roles are named, which tells views that any role may
                                     // have changed.
                                     emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), 0));
                                 });
        m_connections << connect(source, &QAbstractItemModel::layoutChanged, this,
                                 [this] { emit layoutChanged(); });
    }
    endResetModel();
}

QModelIndex KinetPowerSupplyListModel::index(int row, int column, const QModelIndex& parent) const
{
    // Anything but an existing row of column 0 at the top level gives an invalid index. Callers
    // such as mapFromSource() lean on this check instead of testing the row themselves.
    if (parent.isValid() || column != 0 || row < 0 || row >= rowCount())
        return {};
    // The index carries no pointer or id: the row number is all that ties it to the source.
    return createIndex(row, 0);
}

QModelIndex KinetPowerSupplyListModel::parent(const QModelIndex&) const
{
    // The list is flat, so no index has a parent.
    return {};
}

int KinetPowerSupplyListModel::rowCount(const QModelIndex& parent) const
{
    // Entries have no children, hence 0 under a valid parent. Without a source the list is empty
    // rather than an error.
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

int KinetPowerSupplyListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

// Row n here is row n of the source, always at its column 0; the source's other columns are
// reached through roles in data().
QModelIndex KinetPowerSupplyListModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    return sourceModel()->index(proxyIndex.row(), 0);
}

QModelIndex KinetPowerSupplyListModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    // Each cell of a top-level source row maps to the same entry: (3,0) and (3,2) both give row 3,
    // column 0. Children of source rows have no counterpart here.
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid())
        return {};
    return index(sourceIndex.row(), 0);
}

QVariant KinetPowerSupplyListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !sourceModel())
        return {};
    // Roles below 512 are answered by the first cell of the source row. The others are looked up
    // as columns, and the display text of that column is returned as a string.
    if (role < 512)
        return sourceModel()->index(index.row(), 0).data(role);
    const int column = DiscoveredPowerSupplyRoleToColumnMapper::columnOf(role);
    if (column < 0)
        return {};
    return sourceModel()->index(index.row(), column).data(Qt::DisplayRole).toString();
}

Qt::ItemFlags KinetPowerSupplyListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !sourceModel())
        return Qt::NoItemFlags;
    // Only the source's enabled flag is taken over, and it decides on selecting as well. An entry
    // is therefore both selectable and enabled or neither, so the delegate may test one flag and
    // the page the other.
    if (sourceModel()->flags(sourceModel()->index(index.row(), 0)) & Qt::ItemIsEnabled)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::NoItemFlags;
}

// --- Delegates ------------------------------------------------------------------------------

KinetOutputsDelegate::KinetOutputsDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    card.flags |= CardStyle::DetailedText;
}

// The texts are read from sibling columns, not from the cell being drawn, so a list that shows a
// single column can still display the address over the type.
void KinetOutputsDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    const QModelIndex address = index.siblingAtColumn(SUPPLY_ADDRESS_COLUMN);
    // A supply added from the library has no address until the user gives it one; 0.0.0.0
    // would read as an address it has.
    row.title = address.data(Qt::EditRole).toUInt() == 0 ? kinetText("KinetOutputsDelegate", "No IP address")
                                                          : address.data(Qt::DisplayRole).toString();
    row.subtitle = index.siblingAtColumn(SUPPLY_TYPE_COLUMN).data(Qt::DisplayRole).toString();
}

QWidget* KinetOutputsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    auto* editor = new IPAddressEdit(parent);
    // The name is for finding the editor from outside. The frame goes and the title's font is used
    // because the field stands in for the title, which shows the address.
    editor->setObjectName(QStringLiteral("powerSupplyAddressEdit"));
    editor->setFrame(false);
    editor->setFont(rowOptions(option, index).titleFont);
    return editor;
}

void KinetOutputsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Starts from the number in the address column, not from the title, which for a supply without
    // an address is a sentence and no address at all.
    if (auto* address = qobject_cast<IPAddressEdit*>(editor))
        address->setAddress(index.siblingAtColumn(SUPPLY_ADDRESS_COLUMN).data(Qt::EditRole).toUInt());
}

void KinetOutputsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The new address is written to the address column, whichever column of the row the editor was
    // opened on. An editor of another class is ignored.
    if (auto* address = qobject_cast<IPAddressEdit*>(editor))
        model->setData(index.siblingAtColumn(SUPPLY_ADDRESS_COLUMN), uint(address->address()), Qt::EditRole);
}

bool KinetOutputsDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Return over an address the field refused would store the address it shows, which is not
    // the one typed: the field keeps it and says why again, as it does outside a list.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* address = qobject_cast<IPAddressEdit*>(object);
        // Returning false lets the key travel on to the field itself and keeps the base class's
        // filter from seeing it. An address without a refusal takes the normal way below.
        if (address && (key == Qt::Key_Return || key == Qt::Key_Enter) && !address->refusal().isEmpty())
            return false;
    }
    return AbstractZelvoItemDelegate::eventFilter(object, event);
}

DiscoveredKinetPowerSuppliesDelegate::DiscoveredKinetPowerSuppliesDelegate(QObject* parent)
    : AbstractZelvoItemDelegate(parent)
{
    card.flags |= CardStyle::DetailedText;
}

void DiscoveredKinetPowerSuppliesDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    // Both texts come through the mapper's roles, so this delegate needs indexes of
    // KinetPowerSupplyListModel; it does not look at sibling columns.
    row.title = index.data(DiscoveredPowerSupplyRoleToColumnMapper::IpAddressRole).toString();
    row.subtitle = index.data(DiscoveredPowerSupplyRoleToColumnMapper::TypeRole).toString();
    // Supplies that cannot be added read as disabled.
    if (!(index.flags() & Qt::ItemIsEnabled))
        row.state &= ~QStyle::State_Enabled;
}

// --- KinetOutputsPage -------------------------------------------------------------------------

KinetOutputsPage::KinetOutputsPage(HelperWidget* helper, const HelperContext<>& context, ZelvoApplicationModels& models)
    : HelperPage(helper)
    , m_editing(context.editing())
    , m_title(new ZelvoTitleLabel())
    , m_view(ObjectViewWidget::createListView(this))
{
    m_view->setObjectName(QStringLiteral("powerSupplyList"));
    QAbstractItemView* list = m_view->view();
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The address is edited on the row itself, reached the ways a row's edit is reached
    // elsewhere: a double click, a click on the selected row, or the edit key.
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed);
    QAbstractItemModel* model = models.kinetPowerSupplies();
    m_view->setModel(model);
    m_view->setItemDelegate(new KinetOutputsDelegate(list));

    // Title and Delete depend only on whether there are rows at all, so insertions, removals and
    // resets are enough to follow, whether they come from this page, from undo or from elsewhere.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &KinetOutputsPage::updateTitleAndActions);
    connect(model, &QAbstractItemModel::modelReset, this, &KinetOutputsPage::updateTitleAndActions);
    // Must come after setModel(): the view has a selection model only once it has been given a
    // model.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KinetOutputsPage::onSelectionChanged);
    connect(m_view, &ObjectViewWidget::addNewItem, this, &KinetOutputsPage::addPowerSupply);
    connect(m_view, &ObjectViewWidget::deleteItems, this, &KinetOutputsPage::deleteSelectedPowerSupplies);

    layOutListPage(this, m_title, m_view);
    // The signals above report later changes only; these two calls take in the rows and the
    // selection that exist already.
    updateTitleAndActions();
    onSelectionChanged();
}

KinetOutputsPage::~KinetOutputsPage()
{
    // Takes the view off the model while the page's members still exist. The view is a child
    // widget and is itself destroyed only after this destructor has run.
    m_view->view()->setModel(nullptr);
}

void KinetOutputsPage::retranslateUi()
{
    // Title and refusal text depend on rows and selection, so they are worked out again in the new
    // language instead of being set here.
    updateTitleAndActions();
    onSelectionChanged();
}

void KinetOutputsPage::pageEntered()
{
    // Each visit starts with nothing selected. Clearing a selection also runs
    // onSelectionChanged(), which empties m_selected and disables Delete.
    m_view->view()->clearSelection();
}

void KinetOutputsPage::updateTitleAndActions()
{
    const bool any = m_view->view()->model() && m_view->view()->model()->rowCount() > 0;
    m_title->setText(listTitle(UniverseAddress::Kinet, any));
    m_view->action(ObjectViewWidget::DeleteAction)->setVisible(any);
}

void KinetOutputsPage::onSelectionChanged()
{
    // The set is built anew from the whole selection rather than patched. Its bits are supply ids,
    // not rows: selected rows 0 and 1 with ids 3 and 7 give bits 3 and 7.
    m_selected.clear();
    for (const QModelIndex& index : m_view->view()->selectionModel()->selectedIndexes())
        if (index.column() == 0)
            setGrowingBit(m_selected, index.data(SUPPLY_ID_ROLE).toLongLong());
    setEnabledOrSayWhy(m_view->action(ObjectViewWidget::DeleteAction), m_selected.any(),
                       kinetText("KinetOutputsPage", "Select the power supplies to delete first."));
}

void KinetOutputsPage::deleteSelectedPowerSupplies()
{
    // An empty set must stop here, since the name below is taken from the first bit set.
    if (!m_selected.any())
        return;
    const size_t count = m_selected.count();
    // The name is that of the lowest selected id: with supplies 3 and 7 selected, the question
    // gets a count of 2 and the name of supply 3. Nothing is deleted unless it is confirmed, and
    // then one command takes the whole set.
    const QString name = ObjectNames::kinetPowerSupplyName(Archive::ObjectId(m_selected.find_first()), false, true);
    if (confirmDelete(this, count, name, kinetText("KinetOutputsPage", "Do you want to delete %1 power supplies?")))
        m_editing.undoManager()->push(new DeleteKinetPowerSuppliesCommand(m_selected, m_editing));
}

// --- CreateKinetOutputsPage -------------------------------------------------------------------

CreateKinetOutputsPage::CreateKinetOutputsPage(HelperWidget* helper) : HelperMenuPage(helper)
{
    // The entries are added without texts. Their option value is the key by which retranslateUi()
    // finds them again, so each value may be used once only.
    addItem({QString(), QString(), 1, QVariant::fromValue(Option::FromNetwork)});
    addItem({QString(), QString(), 1, QVariant::fromValue(Option::FromLibrary)});
    // Turns the menu's untyped choice into this page's own signal, so that listeners get an Option
    // and need not unpack a QVariant.
    connect(this, &HelperMenuPage::activated, this,
            [this](const QVariant& data) { emit activated(data.value<Option>()); });
}

void CreateKinetOutputsPage::retranslateUi()
{
    setTitle(kinetText("CreateKinetOutputsPage", "Add KiNET Outputs"));
    setItemText(QVariant::fromValue(Option::FromNetwork), kinetText("CreateKinetOutputsPage", "From network"));
    setItemText(QVariant::fromValue(Option::FromLibrary), kinetText("CreateKinetOutputsPage", "From library"));
}

// --- AddDiscoveredKinetOutputsPage --------------------------------------------------------------

AddDiscoveredKinetOutputsPage::AddDiscoveredKinetOutputsPage(HelperWidget* helper,
                                                             const HelperContext<DeviceServices>& context)
    : HelperPage(helper)
    , m_editing(context.editing())
    , m_refresh(new QAction(this))
    , m_title(new ZelvoTitleLabel())
    , m_refreshButton(new CardButton())
    , m_view(new QListView())
    , m_model(new KinetPowerSupplyListModel(this))
{
    m_refresh->setObjectName(QStringLiteral("refreshAction"));
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setDefaultAction(m_refresh);
    m_view->setObjectName(QStringLiteral("discoveredPowerSupplies"));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setItemDelegate(new DiscoveredKinetPowerSuppliesDelegate(m_view));
    DiscoveredKinetPowerSupplies* discovered = context.services().discoveredKinetPowerSupplies();
    m_model->setSourceModel(discovered);
    m_view->setModel(m_model);
    // The model of supplies found outlives one scan and may be in the middle of one when the page
    // is built. Refresh then stays disabled until onProgress() sees the last step.
    m_refresh->setEnabled(!discovered->isScanning());

    // The signals are taken from the proxy, not from the discovered supplies, so that
    // m_model->rowCount() already includes the change when updateTitle() reads it.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &AddDiscoveredKinetOutputsPage::updateTitle);
    connect(m_model, &QAbstractItemModel::modelReset, this, &AddDiscoveredKinetOutputsPage::updateTitle);
    // Without a selection the reason a disabled Add gives follows the rows found and
    // whether they can be added.
    const auto reasonChanged = [this] {
        if (!m_hasSelection)
            emit validityChanged();
    };
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, reasonChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, reasonChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, reasonChanged);
    // A row can lose its flags after it was selected, for instance when its supply has come into
    // the project; it then has to leave the selection.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &AddDiscoveredKinetOutputsPage::deselectUnselectableRows);
    connect(discovered, &DiscoveredKinetPowerSupplies::progress, this, &AddDiscoveredKinetOutputsPage::onProgress);
    connect(m_refresh, &QAction::triggered, this, &AddDiscoveredKinetOutputsPage::discoverKinetOutputs);
    // Connected after setModel(), which creates the selection model. Only the change between none
    // and some is passed on: going from 1 to 3 selected rows emits nothing, going from 1 to 0
    // does.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const bool has = m_view->selectionModel()->hasSelection();
        if (has == m_hasSelection)
            return;
        m_hasSelection = has;
        emit validityChanged();
    });

    auto* refreshRow = new QHBoxLayout();
    refreshRow->addStretch(1);
    refreshRow->addWidget(m_refreshButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addLayout(refreshRow);
    layout->addWidget(m_view, 1);
    updateTitle();
}

AddDiscoveredKinetOutputsPage::~AddDiscoveredKinetOutputsPage()
{
    // View and model are both children of the page and are destroyed after this body. Parting them
    // first means the view does not have to live through the loss of its model.
    m_view->setModel(nullptr);
}

void AddDiscoveredKinetOutputsPage::retranslateUi()
{
    m_refresh->setText(kinetText("AddDiscoveredKinetOutputsPage", "Refresh"));
    setFinishButtonText(kinetText("AddDiscoveredKinetOutputsPage", "Add"));
    updateTitle();
}

bool AddDiscoveredKinetOutputsPage::isValid() const
{
    // Answers from the flag kept by the selection handler, so it changes exactly when
    // validityChanged() is emitted for the selection.
    return m_hasSelection;
}

QString AddDiscoveredKinetOutputsPage::invalidReason() const
{
    if (isValid())
        return QString();
    // The reasons go from general to particular: no rows at all, then at least one row that can be
    // chosen, then rows of which none can. With three rows and only the last selectable, the loop
    // reaches row 2 and asks for a selection.
    const int rows = m_model->rowCount();
    if (rows == 0)
        return noneFoundText();
    for (int row = 0; row < rows; ++row) {
        if (m_model->flags(m_model->index(row, 0)) & Qt::ItemIsSelectable)
            return tr("Select the power supplies to add first.");
    }
    return tr("None of the power supplies found can be added: each is in the project already or reports no ports.");
}

QString AddDiscoveredKinetOutputsPage::noneFoundText() const
{
    return kinetText("AddDiscoveredKinetOutputsPage", "No KiNET power supplies discovered on network");
}

void AddDiscoveredKinetOutputsPage::updateTitle()
{
    const int rows = m_model->rowCount();
    // Zero has a sentence of its own. For 3 rows the count replaces "%n", and a translation can
    // choose the fitting plural.
    m_title->setText(rows == 0 ? noneFoundText()
                               : kinetText("AddDiscoveredKinetOutputsPage", "%n KiNET power supply(s) discovered.", rows));
}

void AddDiscoveredKinetOutputsPage::deselectUnselectableRows()
{
    // Through the ranges: the selection's own list of indexes leaves out the rows that
    // cannot be chosen, though they still count as selected.
    QItemSelectionModel* selection = m_view->selectionModel();
    // Rows are gathered first and deselected in one call. Of a selected range 2 to 5 in which row
    // 4 was disabled, only row 4 goes. Left in, such a row would keep hasSelection() true, and
    // with it the page valid, with nothing to add.
    QItemSelection gone;
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QModelIndex index = m_model->index(row, 0);
            if (!(m_model->flags(index) & Qt::ItemIsSelectable))
                gone.select(index, index);
        }
    }
    if (!gone.isEmpty())
        selection->select(gone, QItemSelectionModel::Deselect);
}

void AddDiscoveredKinetOutputsPage::onProgress(int current, int total)
{
    // The last step is the one where both numbers meet: 150 of 200 keeps Refresh disabled, 200 of
    // 200 enables it. This keeps a second scan from being asked for during the first.
    m_refresh->setEnabled(current == total);
}

// Adds what can be added of the selection and tells the user when something is left out. Returns
// false, with nothing created, if the message is not agreed to.
bool AddDiscoveredKinetOutputsPage::addSelectedPowerSupplies()
{
    using Mapper = DiscoveredPowerSupplyRoleToColumnMapper;
    // Keyed by address, which shows up two selected supplies with the same one. It also means that
    // the command receives the supplies in ascending order of address, not in list order.
    std::map<uint32_t, PellixOperations::KinetPowerSupplyDescription> supplies;
    bool noPorts = false;
    bool allAdded = true;
    QModelIndexList rows = m_view->selectionModel()->selectedIndexes();
    // In list order, so that of two supplies with one address the upper one is added.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows) {
        PellixOperations::KinetPowerSupplyDescription supply;
        const QString type = row.data(KinetRole::NameRole).toString();
        supply.name = row.data(Mapper::NameRole).toString();
        // A supply that reports no type name is given its own name as type, so the type is not
        // left nameless when the supply has a name.
        supply.type.name = type.isEmpty() ? supply.name : type;
        supply.type.portCount = row.data(KinetRole::PortCountRole).toUInt();
        supply.type.protocolVersion = uint8_t(row.data(KinetRole::ProtocolVersionRole).toUInt());
        supply.type.chromasic = row.data(KinetRole::ChromasicRole).toBool();
        supply.ipAddress = row.data(KinetRole::IpAddressRole).toUInt();
        // Ports are tested before the address, so a supply without ports does not claim its
        // address: if the upper of two rows with one address has no ports, the lower one can still
        // be added.
        if (supply.type.portCount == 0) {
            noPorts = true;
            allAdded = false;
        } else if (UsageTracker::isKinetPowerSupplyInUse(supply.ipAddress) || supplies.count(supply.ipAddress)) {
            allAdded = false;
        } else {
            supplies.emplace(supply.ipAddress, std::move(supply));
        }
    }
    // Stays true when everything can be added, and then no dialog is shown. If both reasons apply,
    // only the one about ports is given, as noPorts is tested first.
    QVariant answer = true;
    if (noPorts)
        answer = execDialog(kinetText("AddDiscoveredKinetOutputsPage", "Some of the power supplies report no ports."),
                            kinetText("AddDiscoveredKinetOutputsPage", "Only power supplies with at least one port can be added."),
                            {{kinetText("AddDiscoveredKinetOutputsPage", "Ok"), 2, true}});
    else if (!allAdded)
        answer = execDialog(kinetText("AddDiscoveredKinetOutputsPage", "Some of the power supply IP addresses are in use."),
                            kinetText("AddDiscoveredKinetOutputsPage",
                                 "Only power supplies with unique IP addresses will be added to the project."),
                            {{kinetText("AddDiscoveredKinetOutputsPage", "Ok"), 2, true}});
    // An answer without a value counts as a no, just like false.
    if (!answer.isValid() || !answer.toBool())
        return false;
    std::vector<PellixOperations::KinetPowerSupplyDescription> descriptions;
    descriptions.reserve(supplies.size());
    // The descriptions are moved out of the map, which is not used again after this.
    for (auto& [address, supply] : supplies)
        descriptions.push_back(std::move(supply));
    // The outcome of the push is the result, so a caller hears of a command that was not carried
    // out.
    return m_editing.undoManager()->push(new CreateKinetPowerSuppliesCommand(std::move(descriptions), m_editing));
}

// --- DiscoverKinetOutputsPage --------------------------------------------------------------------

DiscoverKinetOutputsPage::DiscoverKinetOutputsPage(HelperWidget* helper, DiscoveredKinetPowerSupplies* discovered,
                                                   KinetDiscoverySearcher* searcher)
    : HelperProgressPage(helper), m_discovered(discovered), m_searcher(searcher)
{
    setObjectName(QStringLiteral("discoverKinetOutputsPage"));
    // Only stores the work. The handler is passed in when the task is run, and discover() may use
    // it no longer than that call lasts.
    task = [this](ProgressHandler& handler) { discover(handler); };
}

NetworkAdapters& DiscoverKinetOutputsPage::adapters() const
{
    // The pointer is copied once, so the tests and the use below are of the same object. The
    // searcher's own table comes first; the shared one serves when there is no searcher or it has
    // no table.
    KinetDiscoverySearcher* searcher = m_searcher;
    if (searcher && searcher->adapters())
        return *searcher->adapters();
    return NetworkAdapters::instance();
}

void DiscoverKinetOutputsPage::discover(ProgressHandler& handler)
{
    // Where the scan sends is a setting, read afresh for every scan.
    if (KinetDiscoverySearcher* searcher = m_searcher)
        searcher->setSettings(KinetSearchSettings::read(QSettings()), searcher->adapters());
    NetworkAdapters& table = adapters();
    // Refreshed before the indices are read, so that the list of interfaces is that of this scan
    // and not of an earlier one.
    table.refresh(true);
    std::vector<int> interfaces;
    for (uint32_t index : table.interfaceIndices()) {
        if (table.isUsable(index))
            interfaces.push_back(int(index));
    }
    // Two usable interfaces make 200 steps. With none the length is 0 and the wait below ends
    // before it begins.
    const int length = STEPS_PER_INTERFACE * int(interfaces.size());

    // Has to be reset before each scan: the 200 left by a finished one would end the next wait at
    // once.
    m_lastProgress = 0;
    // Connected before startScan(), so that not even the first report is missed. The lambda holds
    // a reference to the caller's handler, which is why the connection is kept and cut again in
    // this method.
    const QMetaObject::Connection connection =
        connect(m_discovered, &DiscoveredKinetPowerSupplies::progress, this,
                [this, &handler](int current, int total) { onProgress(handler, current, total); });
    handler.beginStage(uint64_t(length), 0);
    handler.setText(kinetText("DiscoverKinetOutputsPage", "Starting discovery..."));
    m_discovered->startScan(interfaces);
    // Events (the scan's reports, the user's Back) wake the wait; the timer only makes
    // sure the cancel flag is looked at now and then.
    QTimer wake;
    wake.start(100);
    // Waits in place while events go on being handled, so the scan's reports reach onProgress()
    // and a cancel can come through. Other code may therefore run in the middle of this method.
    while (m_lastProgress < length && !handler.isCancelled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    handler.endStage();
    // Cut before the wait for a stopped scan, so that its late reports no longer move a stage that
    // has ended, and before the return, after which the handler may be gone.
    disconnect(connection);
    if (handler.isCancelled()) {
        // A stopped scan reports no last step; the list hears of its end from here, once
        // the scan's thread has let go (within a second).
        m_discovered->cancelScan();
        // Events must go on being handled here too. The timer still runs and wakes the wait about
        // every 100 ms, so the end of the scan is noticed even if no other event arrives.
        while (m_discovered->isScanning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Emitted once isScanning() is false, so a listener finds the scan really over.
        emit scanStopped();
    }
}

void DiscoverKinetOutputsPage::onProgress(ProgressHandler& handler, int current, int)
{
    // This is the value the loop in discover() waits on. The total is ignored, as discover() has
    // worked out the length itself.
    m_lastProgress = current;
    handler.setPosition(uint64_t(current));
    // At step 0 the text "Starting discovery..." stays, as it would be too early to say that
    // nothing was found.
    if (current > 0) {
        const int rows = m_discovered->rowCount();
        handler.setText(rows == 0 ? kinetText("DiscoverKinetOutputsPage", "No KiNET power supplies discovered")
                                  : kinetText("DiscoverKinetOutputsPage", "%n KiNET power supplies discovered.", rows));
    }
    // A negative value means that no interface is being searched at the moment, so the detail line
    // is cleared. The test must come before the conversion to unsigned, which would turn -1 into a
    // huge index.
    const int interface = m_discovered->currentInterface();
    if (interface < 0) {
        handler.setDetailText(QString());
        return;
    }
    std::string description;
    adapters().describe(uint32_t(interface), description);
    // An empty description is what marks an interface as unknown here; otherwise the description
    // is put into the text.
    handler.setDetailText(description.empty()
                              ? kinetText("DiscoverKinetOutputsPage", "Discovering on unknown interface")
                              : kinetText("DiscoverKinetOutputsPage", "Discovering on interface: %1")
                                    .arg(QString::fromStdString(description)));
}

// --- AddKinetOutputsFromLibraryPage ------------------------------------------------------------

AddKinetOutputsFromLibraryPage::AddKinetOutputsFromLibraryPage(HelperWidget* helper, const HelperContext<>& context,
                                                               KinetPowerSupplyLibrary* library)
    : HelperPage(helper)
    , m_editing(context.editing())
    , m_title(new ZelvoTitleLabel())
    , m_typeLabel(new QLabel())
    , m_quantityLabel(new QLabel())
    , m_type(new QComboBox())
    , m_quantity(new QSpinBox())
    , m_quantityRefusal(new QLabel())
    , m_quantityCheck(nullptr)
    , m_library(new KinetPowerSupplyLibrarySortProxy(this))
{
    m_type->setObjectName(QStringLiteral("powerSupplyType"));
    m_quantity->setObjectName(QStringLiteral("quantity"));
    // The box shows the library through a sorting proxy. Its rows are thus sorted rows, and must
    // be read through the box or the proxy, not used as rows of the library.
    m_library->setSourceModel(library);
    m_library->sort(0);
    m_type->setModel(m_library);
    // An empty library leaves nothing chosen, which addPowerSupplies() turns down.
    m_type->setCurrentIndex(m_type->count() > 0 ? 0 : -1);
    m_quantity->setRange(1, MAX_SUPPLY_QUANTITY);
    m_quantityRefusal->setObjectName(QStringLiteral("quantityRefusal"));
    // Created here and not in the initialiser list, once the box has its range. The text is made
    // by a function, so each call gives it in the current language, and changes of the refusal are
    // passed on as the page's validityChanged().
    m_quantityCheck = new SpinBoxRefusal(
        m_quantity, m_quantityRefusal,
        [] {
            return kinetText("AddKinetOutputsFromLibraryPage", "Type a quantity from 1 to %1.").arg(MAX_SUPPLY_QUANTITY);
        },
        [this] { emit validityChanged(); });
    for (QLabel* label : {m_typeLabel, m_quantityLabel})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_typeLabel->setBuddy(m_type);
    m_quantityLabel->setBuddy(m_quantity);

    auto* grid = new QGridLayout();
    grid->addWidget(m_typeLabel, 0, 0);
    grid->addWidget(m_type, 0, 1);
    grid->addWidget(m_quantityLabel, 1, 0);
    grid->addWidget(m_quantity, 1, 1);
    grid->addWidget(m_quantityRefusal, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addLayout(grid);
    layout->addStretch(1);
    setFocusProxy(m_type);
}

AddKinetOutputsFromLibraryPage::~AddKinetOutputsFromLibraryPage() = default;

void AddKinetOutputsFromLibraryPage::retranslateUi()
{
    m_title->setText(kinetText("AddKinetOutputsFromLibraryPage", "Add KiNET power supplies from the library"));
    m_typeLabel->setText(kinetText("AddKinetOutputsFromLibraryPage", "Type"));
    m_quantityLabel->setText(kinetText("AddKinetOutputsFromLibraryPage", "Quantity"));
    setFinishButtonText(kinetText("AddKinetOutputsFromLibraryPage", "Add"));
    // Makes the check renew its refusal, which would otherwise stay in the former language.
    m_quantityCheck->update();
}

bool AddKinetOutputsFromLibraryPage::isValid() const
{
    // Covers the quantity only. A missing type does not make the page invalid; it is caught when
    // the supplies are added.
    return m_quantityCheck->reason().isEmpty();
}

QString AddKinetOutputsFromLibraryPage::invalidReason() const
{
    return m_quantityCheck->reason();
}

void AddKinetOutputsFromLibraryPage::pageEntered()
{
    // While this blocker lives, the box emits nothing, so setting the quantity back is not
    // announced as a change of value.
    const QSignalBlocker blocker(m_quantity);
    m_quantity->setValue(m_quantity->minimum());
    // The quantity starts again at 1 on each visit, but a type chosen earlier is kept. The first
    // one is picked only if none is chosen, as when the library was empty at the time the page was
    // built.
    if (m_type->currentIndex() < 0 && m_type->count() > 0)
        m_type->setCurrentIndex(0);
}

bool AddKinetOutputsFromLibraryPage::addPowerSupplies()
{
    const int row = m_type->currentIndex();
    // The validity is tested again here, so that a refused quantity is not replaced by whatever
    // value the box still holds.
    if (row < 0 || !isValid())
        return false;
    KinetPowerSupplyType type;
    // Read through the box, whose row numbers are those of the sorted list, so no mapping back to
    // the library is needed.
    type.name = m_type->itemData(row, KinetRole::NameRole).toString();
    type.portCount = m_type->itemData(row, KinetRole::PortCountRole).toUInt();
    type.protocolVersion = uint8_t(m_type->itemData(row, KinetRole::ProtocolVersionRole).toUInt());
    type.chromasic = m_type->itemData(row, KinetRole::ChromasicRole).toBool();
    // One command makes all the supplies asked for: a quantity of 5 is one push, not five. It is
    // given no addresses; the user enters those in the list of outputs.
    return m_editing.undoManager()->push(
        new CreateKinetPowerSuppliesCommand(type, uint32_t(m_quantity->value()), m_editing));
}
