#include "helpers/commissioning/find_device_page.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "appengine/host_address_patterns.h"
#include "commands/direct_connect_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/direct_connect_addresses_model.h"
#include "project/edition_constants.h"
#include "widgets/object_view_widget.h"
#include "widgets/overlay/zelvo_overlay_widget.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

QString FindDevicePage::AddressInputDialog::titleText() const
{
    return QCoreApplication::translate("ValidatedInputDialog", "Enter the address of your device");
}

QString FindDevicePage::AddressInputDialog::subtitleText() const
{
    return QCoreApplication::translate("ValidatedInputDialog",
                                       "The address can be an IP address or hostname, with an optional port.");
}

QString FindDevicePage::AddressInputDialog::inputLabelText() const
{
    return QCoreApplication::translate("ValidatedInputDialog", "Address");
}

QString FindDevicePage::AddressInputDialog::errorText() const
{
    return QCoreApplication::translate("ValidatedInputDialog", "The IP address or hostname is not valid.");
}

QString FindDevicePage::AddressInputDialog::placeholderText() const
{
    return QCoreApplication::translate("ValidatedInputDialog", "IP/Hostname(:Port)");
}

FindDevicePage::FindDevicePage(HelperWidget* helper, UndoManager& undoManager, DirectConnectAddressesModel& addresses)
    : HelperPage(std::make_unique<HelperUndoManager>(undoManager), helper)
    , m_undoManager(undoManager)
    , m_header(new ZelvoHeaderLabel(this))
    , m_list(ObjectViewWidget::createListView(nullptr, this))
    , m_sorted(new QSortFilterProxyModel(this))
    , m_delegate(new ZelvoItemDelegate(this))
{
    setObjectName(QStringLiteral("findDevicePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);
    m_sorted->setSourceModel(&addresses);
    m_sorted->setSortRole(DirectConnectAddressesModel::AddressRole);
    m_sorted->sort(0);
    m_delegate->textRole = DirectConnectAddressesModel::AddressRole;
    m_list->setModel(m_sorted);
    m_list->setItemDelegate(m_delegate);
    m_list->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->action(ObjectViewWidget::DeleteAction)->setVisible(true);

    // The dialog lies over the whole helper, not over the page alone.
    QWidget* host = findDialogHostWidget(this);
    m_dialog = new AddressInputDialog(host ? host : this);
    m_dialog->hide();
    m_dialog->setValidator(hostAddressRegex());

    connect(m_list, &ObjectViewWidget::addNewItem, this, &FindDevicePage::askForAddress);
    connect(m_dialog, &ZelvoOverlayDialog::finished, this, &FindDevicePage::onAddressEntered);
    connect(m_list, &ObjectViewWidget::deleteItems, this, &FindDevicePage::removeSelected);
    connect(m_list->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FindDevicePage::updateDeleteAction);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_sorted, signal, this, [this] {
            updateDeleteAction();
            updateSubtitle();
        });
    }
    connect(m_sorted, &QAbstractItemModel::modelReset, this, [this] {
        updateDeleteAction();
        updateSubtitle();
    });
    updateDeleteAction();
}

void FindDevicePage::returnTo(HelperPageId listPage, std::function<void()> accepted)
{
    setAcceptAction([this, listPage, accepted = std::move(accepted)] {
        if (HelperWidget* owner = helper())
            owner->backToPage(listPage);
        if (accepted)
            accepted();
        return false;
    });
    setRejectAction([this, listPage] {
        const bool holdsEntry = undoManager() && undoManager()->canUndo();
        if (!holdsEntry || confirmDiscardChanges()) {
            if (HelperWidget* owner = helper())
                owner->backToPage(listPage);
        }
        return false;
    });
}

FindDevicePage::~FindDevicePage()
{
    // The dialog may live on the helper, which outlives the page.
    delete m_dialog.data();
}

void FindDevicePage::askForAddress()
{
    m_dialog->lineEdit()->clear();
    execOverlayDialog(m_dialog);
}

void FindDevicePage::onAddressEntered(const QVariant& result)
{
    // A cancelled dialog gives no text; the validator lets only a whole address through.
    if (!result.isValid() || result.toString().isEmpty())
        return;
    m_undoManager.push(new AddDirectConnectAddressCommand(result.toString()));
}

void FindDevicePage::removeSelected(const QModelIndexList& selection)
{
    if (selection.isEmpty() || !selection.first().isValid())
        return;
    const QString address = selection.first().data(DirectConnectAddressesModel::AddressRole).toString();
    m_list->view()->selectionModel()->clearSelection();
    m_undoManager.push(new RemoveDirectConnectAddressCommand(address));
}

void FindDevicePage::updateDeleteAction()
{
    QItemSelectionModel* selection = m_list->view()->selectionModel();
    m_list->action(ObjectViewWidget::DeleteAction)->setEnabled(selection && selection->hasSelection());
}

void FindDevicePage::updateSubtitle()
{
    const QString product = QString(EditionConstants::productName);
    m_header->setSubtitle(m_sorted->rowCount() > 0
                              ? tr("%1 will continue to look for devices at these addresses while the project is open.")
                                    .arg(product)
                              : tr("Add an address at which %1 should look for devices.").arg(product));
}

void FindDevicePage::retranslateUi()
{
    m_header->setTitle(tr("Find a device"));
    updateSubtitle();
    if (HelperUndoManager* undo = undoManager())
        undo->text = tr("Edit direct connection addresses");
}
