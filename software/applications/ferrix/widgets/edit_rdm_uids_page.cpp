/*
 * Edits the RDM UIDs of one fixture from a list, with an overlay dialog for typing new ones. A
 * typed UID passes from the dialog through onUidEntered and parseUid to the model, which was given
 * the page as its edit interface; there addRdmUid and removeRdmUid push a command instead of
 * touching the fixture themselves. A change of the fixture array then makes the model refresh. The
 * helper wraps the page and asks before Cancel discards edits that can still be undone.
 */
#include "widgets/edit_rdm_uids_page.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/change_signal.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "widgets/action_texts.h"
#include "ru_dev/commands/rdm_uid_commands.h"
#include "widgets/object_view_widget.h"
#include "widgets/overlay/zelvo_overlay_dialog.h"
#include "widgets/overlay/zelvo_overlay_widget.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

// --- EditRdmUidsPage::UidInputDialog ---------------------------------------------------------

QString EditRdmUidsPage::UidInputDialog::titleText() const
{
    return tr("Enter the UID of your device");
}

QString EditRdmUidsPage::UidInputDialog::inputLabelText() const
{
    return tr("UID");
}

QString EditRdmUidsPage::UidInputDialog::errorText() const
{
    return tr("The UID is not valid.");
}

QString EditRdmUidsPage::UidInputDialog::placeholderText() const
{
    return tr("Manufacturer:Device(:Subdevice)");
}

// Text that is no whole UID gets no refusal here, as its form is judged by the validator; an empty
// result means there is nothing to object to.
QString EditRdmUidsPage::UidInputDialog::refusalOf(const QString& text) const
{
    // A UID names one device: the fixture holding it keeps it, and the list would take it
    // nowhere without a word.
    const std::optional<Rdm::DeviceId> uid = parseUid(text);
    if (!uid)
        return QString();
    // A negative id means that no fixture holds the UID.
    const int32_t holder = UsageTracker::fixtureOfRdmUid(uid->toUint64());
    if (holder < 0)
        return QString();
    if (holder == m_fixtureId)
        return tr("This fixture has the UID already.");
    return tr("%1 has the UID already.").arg(ObjectNames::fixtureName(Archive::ObjectId(holder), true));
}

// --- EditRdmUidsPage -----------------------------------------------------------------------

EditRdmUidsPage::EditRdmUidsPage(HelperWidget* helper, UndoManager& undoManager, int fixtureId)
    : HelperPage(std::make_unique<HelperUndoManager>(undoManager), helper)
    , m_undoManager(undoManager)
    , m_fixtureId(fixtureId)
    , m_fixtureName(ObjectNames::fixtureName(fixtureId, true))
    , m_model(this)
    , m_header(new ZelvoHeaderLabel(this))
    , m_list(ObjectViewWidget::createListView(nullptr, this))
    , m_delegate(new ZelvoItemDelegate(this))
{
    setObjectName(QStringLiteral("EditRdmUidsPage"));
    m_model.setFixture(fixtureId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);
    m_list->setModel(&m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->action(ObjectViewWidget::DeleteAction)->setVisible(true);

    // The dialog lies over the whole helper, not over the page alone.
    QWidget* host = findDialogHostWidget(this);
    m_dialog = new UidInputDialog(fixtureId, host ? host : this);
    m_dialog->hide();
    m_dialog->setValidator(uidPattern());

    connect(m_list, &ObjectViewWidget::addNewItem, this, &EditRdmUidsPage::askForUid);
    connect(m_dialog, &ZelvoOverlayDialog::finished, this, &EditRdmUidsPage::onUidEntered);
    connect(m_list, &ObjectViewWidget::deleteItems, this, &EditRdmUidsPage::removeSelected);
    // Connected after setModel, because a Qt view gets a new selection model with each model and a
    // connection to the earlier one would hear nothing.
    connect(m_list->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EditRdmUidsPage::updateDeleteAction);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &EditRdmUidsPage::updateDeleteAction);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &EditRdmUidsPage::updateDeleteAction);
    // A reset clears the selection without a selectionChanged signal, so the action has to follow
    // the model's signals as well.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &EditRdmUidsPage::updateDeleteAction);
    // Any change of the fixtures may be one of this fixture (an undo, another helper); the
    // model resets only when the list really differs.
    m_transponder = std::make_unique<Archive::ArrayTransponder>(
        Fixture::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) { onFixtureArrayChanged(signal); });
    // Nothing has been signalled yet, so the first state is set by hand.
    updateDeleteAction();
    retranslateUi();
}

// The QPointer is null when the dialog went first with its parent, and deleting null does nothing.
EditRdmUidsPage::~EditRdmUidsPage()
{
    // The dialog may live on the helper, which outlives the page.
    delete m_dialog.data();
}

// The three branches of the last part cover 510-512, 500-509 and 0-499: 512 matches the first,
// while 513 fits none, since the third takes three digits only when the first is 0 to 4. Groups 1,
// 2 and 3 are what parseUid reads. The pattern is built once, on first use.
const QRegularExpression& EditRdmUidsPage::uidPattern()
{
    // Four hexadecimal digits, a colon, eight, and optionally a colon and a sub-device 0-512.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9a-fA-F]{4}):([0-9a-fA-F]{8})(?::(51[0-2]|50[0-9]|[0-4]?[0-9]?[0-9]))?")));
    return pattern;
}

bool EditRdmUidsPage::addRdmUid(int fixtureId, const Rdm::DeviceId& uid)
{
    return m_undoManager.push(new AddRdmUidToFixtureCommand(uint32_t(fixtureId), uid.toUint64()));
}

bool EditRdmUidsPage::removeRdmUid(int fixtureId, const Rdm::DeviceId& uid)
{
    return m_undoManager.push(new RemoveRdmUidFromFixtureCommand(uint32_t(fixtureId), uid.toUint64()));
}

std::optional<Rdm::DeviceId> EditRdmUidsPage::parseUid(const QString& text)
{
    const QRegularExpressionMatch match = uidPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Rdm::DeviceId uid;
    // The first two parts are hexadecimal, the last decimal: 1234:0000000A:12 gives manufacturer
    // 0x1234, device 10 and sub-device 12. Four hexadecimal digits and a number up to 512 both fit
    // 16 bits, so the casts lose nothing. Without a last part the sub-device is 0.
    uid.manufacturer = uint16_t(match.captured(1).toUInt(nullptr, 16));
    uid.deviceId = match.captured(2).toUInt(nullptr, 16);
    uid.subDevice = uint16_t(match.captured(3).isEmpty() ? 0 : match.captured(3).toUInt());
    return uid;
}

void EditRdmUidsPage::askForUid()
{
    // The one dialog serves every request, so the text of the last one is cleared first.
    m_dialog->lineEdit()->clear();
    execOverlayDialog(m_dialog);
}

void EditRdmUidsPage::removeSelected(const QModelIndexList& selection)
{
    // Clearing the selection runs updateDeleteAction, which disables Delete until another row is
    // chosen.
    m_list->view()->selectionModel()->clearSelection();
    if (!selection.isEmpty() && selection.first().isValid())
        m_model.removeUidAt(selection.first().row());
}

void EditRdmUidsPage::retranslateUi()
{
    m_header->setTitle(tr("Edit the RDM UIDs for %1").arg(m_fixtureName));
    if (HelperUndoManager* undo = undoManager())
        undo->text = tr("Edit RDM UIDs");
}

void EditRdmUidsPage::onFixtureArrayChanged(const Archive::ArrayChangeSignal&)
{
    m_model.refresh();
}

void EditRdmUidsPage::onUidEntered(const QVariant& result)
{
    // A cancelled dialog gives no text; the dialog's validator lets only a whole UID through.
    if (!result.isValid())
        return;
    if (const auto uid = parseUid(result.toString()))
        m_model.addUid(*uid);
}

void EditRdmUidsPage::updateDeleteAction()
{
    QItemSelectionModel* selection = m_list->view()->selectionModel();
    // A view without a selection model counts as having nothing selected.
    setEnabledOrSayWhy(m_list->action(ObjectViewWidget::DeleteAction), selection && selection->hasSelection(),
                       tr("Select an RDM address first."));
}

// --- EditRdmUidsHelper ---------------------------------------------------------------------

EditRdmUidsHelper::EditRdmUidsHelper(const HelperContext<>& context, int fixtureId, QWidget* parent)
    : HelperWidget(parent), m_page(new EditRdmUidsPage(this, *context.undoManager(), fixtureId))
{
    setObjectName(QStringLiteral("EditRdmUidsHelper"));
    addPage(PAGE_ID, m_page);
    m_page->setButtonMask(HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel);
    m_page->setRejectAction([this] { return confirmReject(); });
    showPage(PAGE_ID);
    retranslateUi();
}

EditRdmUidsHelper::~EditRdmUidsHelper() = default;

bool EditRdmUidsHelper::confirmReject()
{
    HelperUndoManager* undo = m_page->undoManager();
    // Asks only while an edit can be undone: with nothing edited, or with the edits all undone
    // again, the answer is true at once.
    if (undo && undo->canUndo())
        return confirmDiscardChanges(this);
    return true;
}

void EditRdmUidsHelper::retranslateUi()
{
    setTitle(tr("Edit RDM UIDs"));
    m_page->setFinishButtonText(tr("Commit"));
    HelperWidget::retranslateUi();
}
