#include "widgets/edit_rdm_uids_page.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>
#include <QtGui/QAction>
#include <QtWidgets/QVBoxLayout>

#include "archive/array_transponder.h"
#include "archive/change_signal.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "ru_dev/commands/rdm_uid_commands.h"
#include "widgets/object_view_widget.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

namespace {

// Four hexadecimal digits, a colon, eight, and optionally a colon and a sub-device 0-512.
const QRegularExpression& uidPattern()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9a-fA-F]{4}):([0-9a-fA-F]{8})(?::(51[0-2]|50[0-9]|[0-4]?[0-9]?[0-9]))?")));
    return pattern;
}

} // namespace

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

EditRdmUidsPage::EditRdmUidsPage(HelperWidget* helper, UndoManager& undoManager, int fixtureId)
    : HelperPage(std::make_unique<HelperUndoManager>(undoManager), helper)
    , m_undoManager(undoManager)
    , m_fixtureId(fixtureId)
    , m_model(this)
    , m_header(new ZelvoHeaderLabel(this))
    , m_list(ObjectViewWidget::createListView(nullptr, this))
    , m_dialog(new UidInputDialog(this))
{
    setObjectName(QStringLiteral("EditRdmUidsPage"));
    m_model.setFixture(fixtureId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);
    m_list->setModel(&m_model);
    m_list->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->action(ObjectViewWidget::DeleteAction)->setVisible(true);
    m_dialog->hide();
    m_dialog->setValidator(uidPattern());

    connect(m_list, &ObjectViewWidget::addNewItem, m_dialog, [this] {
        m_dialog->lineEdit()->clear();
        m_dialog->show();
    });
    connect(m_dialog, &ZelvoOverlayDialog::finished, this, &EditRdmUidsPage::onUidEntered);
    connect(m_list, &ObjectViewWidget::deleteItems, this, [this](const QModelIndexList& selection) {
        if (!selection.isEmpty())
            m_model.removeUidAt(selection.first().row());
    });
    m_transponder = std::make_unique<Archive::ArrayTransponder>(
        Fixture::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) { onFixtureArrayChanged(signal); });
    retranslateUi();
}

EditRdmUidsPage::~EditRdmUidsPage() = default;

void EditRdmUidsPage::addRdmUid(int fixtureId, const Rdm::DeviceId& uid)
{
    m_undoManager.push(new AddRdmUidToFixtureCommand(uint32_t(fixtureId), uid.toUint64()));
}

void EditRdmUidsPage::removeRdmUid(int fixtureId, const Rdm::DeviceId& uid)
{
    m_undoManager.push(new RemoveRdmUidFromFixtureCommand(uint32_t(fixtureId), uid.toUint64()));
}

std::optional<Rdm::DeviceId> EditRdmUidsPage::parseUid(const QString& text)
{
    const QRegularExpressionMatch match = uidPattern().match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    Rdm::DeviceId uid;
    uid.manufacturer = uint16_t(match.captured(1).toUInt(nullptr, 16));
    uid.deviceId = match.captured(2).toUInt(nullptr, 16);
    uid.subDevice = uint16_t(match.captured(3).isEmpty() ? 0 : match.captured(3).toUInt());
    return uid;
}

void EditRdmUidsPage::retranslateUi()
{
    m_header->setTitle(tr("RDM UIDs of %1").arg(ObjectNames::fixtureName(m_fixtureId, true)));
    m_header->setSubtitle(tr("The devices whose UIDs are listed here are patched as this fixture."));
}

void EditRdmUidsPage::onFixtureArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    for (const Archive::ArrayObjectChange& change : signal.changeSet()) {
        if (change.objectId == Archive::ObjectId(m_fixtureId)) {
            m_model.refresh();
            return;
        }
    }
}

void EditRdmUidsPage::onUidEntered(const QVariant& result)
{
    if (const auto uid = parseUid(result.toString()))
        m_model.addUid(*uid);
}
