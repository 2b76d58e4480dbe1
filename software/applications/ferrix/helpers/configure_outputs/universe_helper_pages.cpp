/*
 * Pages that list the output universes of one protocol, delete the selected ones through the undo
 * manager, and take typed universe numbers for new Art-Net or sACN outputs. The list page puts a
 * sorting filter over the shared universe model; a change of selection rebuilds a set of object
 * ids, which switches Delete on and is what the delete command receives. On the create pages the
 * text field leads: parse() turns it into m_addresses, and validity and the note under the field
 * follow from that list and the field's own state. The Art-Net page also mirrors the list in Net,
 * Sub-Net and Universe boxes, which in turn write the field.
 */
#include "helpers/configure_outputs/universe_helper_pages.h"

#include <tuple>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/device_services.h"
#include "appengine/usage_tracker.h"
#include "commands/universe_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "naming/object_names.h"
#include "ru_dev/models/universe_filter_model.h"
#include "ru_dev/models/universe_model.h"
#include "widgets/action_texts.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/universe_range_edit.h"
#include "widgets/zelvo_header_label.h"

namespace universe_helper_pages_detail {

// The context is passed by hand because these callers do not go through a class's tr(). An n of 0
// or more selects the plural form and replaces %n, so 12 gives "12 channel(s) used" when no
// translation is loaded; the default -1 leaves plural handling out.
QString universeText(const char* context, const char* source, int n = -1)
{
    return QCoreApplication::translate(context, source, nullptr, n);
}

// Rows must answer this role with the universe's object id, since that number becomes a bit in the
// selection set and later an Archive::ObjectId. It is spelled out here, while the roles below
// follow UniverseModel's own constants.
constexpr int UNIVERSE_ID_ROLE = Qt::UserRole + 1;
constexpr int UNIVERSE_NUMBER_ROLE = UniverseModel::NumberRole;
constexpr int UNIVERSE_DISPLAY_NUMBER_ROLE = UniverseModel::DisplayNumberRole;
constexpr int UNIVERSE_KIND_ROLE = UniverseModel::KindRole;
constexpr int UNIVERSE_CHANNELS_ROLE = UniverseModel::PatchedChannelsRole;

// The controller whose outputs these are.
constexpr int32_t OUTPUTS_CONTROLLER_ID = 0;

// An Art-Net port address has 15 bits: seven for the net, four for the sub-net, four for the
// universe. Port 291 is 0x123, which splits into net 1, sub-net 2 and universe 3.
constexpr uint32_t artNetNetOf(uint32_t port)
{
    return (port >> 8) & 0x7F;
}
constexpr uint32_t artNetSubNetOf(uint32_t port)
{
    return (port >> 4) & 0xF;
}
constexpr uint32_t artNetUniverseOf(uint32_t port)
{
    return port & 0xF;
}

} // namespace universe_helper_pages_detail

using namespace universe_helper_pages_detail;

// Sets bit id, growing the set when needed: id 9 in a set of 4 bits resizes it to 10. A negative
// id is ignored, because the cast to size_t would turn it into a huge index.
void setGrowingBit(bitvector& set, int64_t id)
{
    if (id < 0)
        return;
    // An id equal to the size is already one past the last bit, hence >= and the resize to id + 1.
    if (size_t(id) >= set.size())
        set.resize(size_t(id) + 1);
    set.set(size_t(id));
}

// --- UniverseItemDelegate ----------------------------------------------------------------

UniverseItemDelegate::UniverseItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    card.flags |= CardStyle::DetailedText;
}

// The whole port is shown beside its parts, so 291 reads "Net 1 Sub-Net 2 Universe 3 (Port 291)".
// That is the number the field of the Art-Net create page takes.
QString UniverseItemDelegate::artNetText(uint32_t port)
{
    return universeText("UniverseItemDelegate", "Net %1 Sub-Net %2 Universe %3 (Port %4)")
        .arg(artNetNetOf(port))
        .arg(artNetSubNetOf(port))
        .arg(artNetUniverseOf(port))
        .arg(port);
}

// Art-Net rows read the raw number, because artNetText() takes it apart by bits; the other kinds
// show the model's display number as it is.
void UniverseItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    if (isArtNetAddressed(uint16_t(index.data(UNIVERSE_KIND_ROLE).toUInt())))
        row.title = artNetText(index.data(UNIVERSE_NUMBER_ROLE).toUInt());
    else
        row.title = QString::number(index.data(UNIVERSE_DISPLAY_NUMBER_ROLE).toLongLong());
    row.subtitle = universeText("UniverseItemDelegate", "%n channel(s) used", index.data(UNIVERSE_CHANNELS_ROLE).toInt());
}

// --- OutputListActionTexts -----------------------------------------------------------------

void OutputListActionTexts::setAddActionText(QAction* action)
{
    setActionTextAndToolTip(action, universeText("OutputListActionTexts", "Add"),
                            universeText("OutputListActionTexts", "Add output"));
}

void OutputListActionTexts::setDeleteActionText(QAction* action)
{
    setActionTextAndToolTip(action, universeText("OutputListActionTexts", "Delete"),
                            universeText("OutputListActionTexts", "Remove output"));
}

void OutputListActionTexts::setSettingsActionText(QAction* action)
{
    setActionTextAndToolTip(action, universeText("OutputListActionTexts", "Settings"),
                            universeText("OutputListActionTexts", "Configure protocol"));
}

// The protocol name is put in by arg() after translation, so one pair of sentences serves all
// protocols.
QString OutputListActionTexts::listTitle(uint32_t protocolKind, bool hasRows)
{
    const QString name = ObjectNames::outputProtocolName(protocolKind);
    return hasRows ? universeText("OutputListActionTexts", "%1 Outputs").arg(name)
                   : universeText("OutputListActionTexts", "There are no %1 outputs").arg(name);
}

// Asks before deleting and returns true only for Delete. The name is used just for a count of 1;
// for other counts severalText must hold a %1 for the number.
bool OutputListActionTexts::confirmDelete(HelperPage* page, size_t count, const QString& name,
                                          const QString& severalText)
{
    const QString title = count == 1 ? universeText("OutputListActionTexts", "Delete an output")
                                     : universeText("OutputListActionTexts", "Delete outputs");
    const QString question = count == 1 ? universeText("OutputListActionTexts", "Do you want to delete %1?").arg(name)
                                         : severalText.arg(count);
    const QVariant answer = page->execDialog(title, question,
                                             {{universeText("OutputListActionTexts", "Cancel"), 3, false},
                                              {universeText("OutputListActionTexts", "Delete"), 4, true}});
    // A dialog that ends without a value gives an invalid QVariant, which counts as no.
    return answer.isValid() && answer.toBool();
}

// Installs the layout on the page, which also makes the page the parent of the title and the view.
// The title is created without a parent, so until this call nothing owns it. Delete starts
// disabled and is left to the page's selection handler.
void OutputListActionTexts::layOutListPage(HelperPage* page, ZelvoTitleLabel* title, ObjectViewWidget* view)
{
    view->action(ObjectViewWidget::EditAction)->setVisible(false);
    view->action(ObjectViewWidget::SettingsAction)->setVisible(true);
    view->action(ObjectViewWidget::SettingsAction)->setEnabled(true);
    view->action(ObjectViewWidget::DeleteAction)->setEnabled(false);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(view, 1);
}

// --- UniverseHelperPage -------------------------------------------------------------------

UniverseHelperPage::UniverseHelperPage(HelperWidget* helper, const HelperContext<DeviceServices>& context,
                                       OutputDriverType protocol)
    : HelperPage(helper)
    , m_editing(context.editing())
    , m_protocol(protocol)
    , m_title(new ZelvoTitleLabel())
    , m_view(ObjectViewWidget::createListView(this))
    , m_model(new UniverseFilterModel(this))
{
    // The view gets its final model before the connections below are made: selectionModel()
    // belongs to the model that is set, and a later setModel() would put another in its place,
    // leaving onSelectionChanged() connected to the old one.
    m_view->setObjectName(QStringLiteral("universeList"));
    m_view->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_model->setOutputType(int32_t(protocol));
    m_model->setSourceModel(context.services().universeModel());
    // Order follows the universe number rather than the text on the card, and the dynamic sort
    // keeps it when rows are added or changed.
    m_model->setSortRole(UNIVERSE_NUMBER_ROLE);
    m_model->setDynamicSortFilter(true);
    m_model->sort(0, Qt::AscendingOrder);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new UniverseItemDelegate(m_view->view()));

    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &UniverseHelperPage::updateTitleAndActions);
    connect(m_model, &QAbstractItemModel::modelReset, this, &UniverseHelperPage::updateTitleAndActions);
    connect(m_view->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UniverseHelperPage::onSelectionChanged);
    connect(m_view, &ObjectViewWidget::addNewItem, this, &UniverseHelperPage::addUniverses);
    connect(m_view, &ObjectViewWidget::deleteItems, this, &UniverseHelperPage::deleteSelectedUniverses);

    m_view->action(ObjectViewWidget::AddAction)->setVisible(isEditable());
    layOutListPage(this, m_title, m_view);
    // The signals report changes only, so both handlers run once by hand to give the title, the
    // actions and the Delete tip their first state.
    updateTitleAndActions();
    onSelectionChanged();
}

UniverseHelperPage::~UniverseHelperPage()
{
    // Takes the model off the view while the page is still whole. m_model is a child of the page
    // and is deleted only later, in the base destructors.
    m_view->view()->setModel(nullptr);
}

// The one test for whether outputs of this protocol can be added and removed; it decides on the
// Add action, the Delete tip and the delete itself, so a new removable protocol has to be listed
// here.
bool UniverseHelperPage::isEditable() const
{
    return m_protocol == OutputDriverType::ArtNet || m_protocol == OutputDriverType::Sacn;
}

// Both handlers also write translated text, the title in one and the reason for a disabled Delete
// in the other, so running them again is enough to change the language.
void UniverseHelperPage::retranslateUi()
{
    updateTitleAndActions();
    onSelectionChanged();
}

void UniverseHelperPage::setDeleteActionText(QAction* action)
{
    if (isEditable()) {
        OutputListActionTexts::setDeleteActionText(action);
        return;
    }
    // Shown but never enabled: the tip says why.
    setActionTextAndToolTip(action, universeText("UniverseHelperPage", "Delete"),
                            universeText("UniverseHelperPage", "The controller's DMX outputs cannot be removed"));
}

void UniverseHelperPage::pageEntered()
{
    // Nothing chosen on an earlier visit stays ready for deletion: clearing a selection triggers
    // onSelectionChanged(), which empties m_selected and disables Delete.
    m_view->view()->clearSelection();
}

// With no rows Delete is hidden altogether; with rows it is visible, and the selection decides
// whether it is enabled.
void UniverseHelperPage::updateTitleAndActions()
{
    const bool any = m_model->rowCount() > 0;
    m_title->setText(listTitle(uint32_t(m_protocol), any));
    m_view->action(ObjectViewWidget::DeleteAction)->setVisible(any);
}

// Rebuilds m_selected from scratch instead of applying the signal's differences. Ids are read from
// column 0 only, so further columns of a selected row add nothing.
void UniverseHelperPage::onSelectionChanged()
{
    m_selected.clear();
    for (const QModelIndex& index : m_view->view()->selectionModel()->selectedIndexes())
        if (index.column() == 0)
            setGrowingBit(m_selected, index.data(UNIVERSE_ID_ROLE).toLongLong());
    QAction* remove = m_view->action(ObjectViewWidget::DeleteAction);
    // The DMX outputs' Delete says why it is never on in its own tool tip.
    if (isEditable())
        setEnabledOrSayWhy(remove, m_selected.any(), universeText("UniverseHelperPage", "Select the outputs to delete first."));
    else
        remove->setEnabled(false);
}

void UniverseHelperPage::deleteSelectedUniverses()
{
    // DMX outputs are the controller's own; Delete stays disabled for them, and the key
    // must not get round that.
    if (!isEditable() || !m_selected.any())
        return;
    // find_first() gives the lowest selected id, so the name describes the whole selection only
    // when count is 1, the one case in which confirmDelete() uses it. The guard above ensures
    // there is a bit to find.
    const size_t count = m_selected.count();
    const QString name = ObjectNames::universeName(Archive::ObjectId(m_selected.find_first()));
    if (confirmDelete(this, count, name, universeText("UniverseHelperPage", "Do you want to delete %1 outputs?")))
        m_editing.undoManager()->push(new DeleteUniversesCommand(m_selected, m_editing));
}

// --- CreateUniverseHelperPage ---------------------------------------------------------------

CreateUniverseHelperPage::CreateUniverseHelperPage(HelperWidget* helper, int16_t kind)
    : HelperPage(helper)
    , m_title(new ZelvoTitleLabel())
    , m_universesLabel(new QLabel())
    , m_rangeEdit(new UniverseRangeEdit())
    , m_error(new QLabel())
{
    // The title, label, field and note have no parent yet. A derived constructor has to put them
    // into its layout, which hands them to the page.
    m_rangeEdit->setObjectName(QStringLiteral("universeRangeEdit"));
    m_rangeEdit->setKind(kind);
    m_error->setObjectName(QStringLiteral("errorLabel"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_universesLabel->setBuddy(m_rangeEdit);
    // Focus given to the page lands in the field.
    setFocusProxy(m_rangeEdit);
    // What the field cannot take (a 0 where universes count from 1, a number past the last)
    // stays in it as typed, and the note under it says why while it does.
    connect(m_rangeEdit, &QLineEdit::textEdited, this, [this] {
        // This has to run for each edit, because parse() reports only a changed address list,
        // while an edit can change whether the input is acceptable and leave the list alone, as a
        // trailing comma may. It is connected before the derived pages' handlers and so runs
        // first, still with the previous list; parse() then updates the note and signals again if
        // the list differs.
        updateErrorText();
        emit validityChanged();
    });
}

bool CreateUniverseHelperPage::isValid() const
{
    // A list that does not end in a universe ("2,", "1-") is not taken short.
    return !m_addresses.isEmpty() && !m_allExist && m_rangeEdit->hasAcceptableInput();
}

// The same note serves the page and the Add button, so a reason shown under the field is repeated
// word for word.
QString CreateUniverseHelperPage::invalidReason() const
{
    if (isValid())
        return QString();
    // Nothing typed yet is no error to show under the field, but Add still says why it waits.
    if (m_error->text().isEmpty())
        return universeText("CreateUniverseHelperPage", "Type the universes to add, as in 1-4, 8, 10.");
    return m_error->text();
}

// Reads the field into m_addresses and works out whether all of them exist already. Returns false,
// with no note updated and no signal sent, when the list is the same as before.
bool CreateUniverseHelperPage::parse()
{
    QList<UniverseAddress> parsed = m_rangeEdit->addresses();
    if (parsed == m_addresses)
        return false;
    m_addresses = std::move(parsed);
    // Starts as true for a list with entries and falls at the first unused address. With 1-4 typed
    // and only 1 and 2 in use, address 3 clears it and the page can be valid; an empty list never
    // counts as existing.
    m_allExist = !m_addresses.isEmpty();
    for (const UniverseAddress& address : m_addresses) {
        if (!UsageTracker::isUniverseAddressUsed(OUTPUTS_CONTROLLER_ID, address)) {
            m_allExist = false;
            break;
        }
    }
    updateErrorText();
    emit validityChanged();
    return true;
}

// The first matching case wins: numbers outside the numbering, then a list that exists entirely,
// then an unfinished list. An unfinished list whose parsed universes all exist therefore shows the
// second message. An empty field shows none.
void CreateUniverseHelperPage::updateErrorText()
{
    if (m_rangeEdit->isOutsideNumbering())
        m_error->setText(m_rangeEdit->numberRangeText());
    else if (m_allExist)
        m_error->setText(universeText("CreateUniverseHelperPage", "All of the specified outputs already exist."));
    else if (!m_rangeEdit->text().isEmpty() && !m_rangeEdit->hasAcceptableInput())
        m_error->setText(m_rangeEdit->unfinishedListText());
    else
        m_error->setText(QString());
}

void CreateUniverseHelperPage::retranslateCommon(const QString& title)
{
    m_title->setText(title);
    m_universesLabel->setText(universeText("CreateUniverseHelperPage", "Universes"));
    // The note holds text already translated, so it is built again in the new language.
    updateErrorText();
}

bool CreateUniverseHelperPage::pageLeft(HelperLeaveReason)
{
    // The page opens empty next time, whichever way it is left.
    {
        const QSignalBlocker blocker(m_rangeEdit);
        m_rangeEdit->clear();
    }
    // clear() does not emit textEdited, so no handler resets the state that parse() derived; the
    // list, the flag and the note are reset here by hand.
    m_addresses.clear();
    m_allExist = false;
    updateErrorText();
    return true;
}

// --- CreateArtNetUniverseHelperPage -----------------------------------------------------------

CreateArtNetUniverseHelperPage::CreateArtNetUniverseHelperPage(HelperWidget* helper)
    : CreateUniverseHelperPage(helper, int16_t(UniverseAddress::ArtNet))
    , m_netLabel(new QLabel())
    , m_subNetLabel(new QLabel())
    , m_universeLabel(new QLabel())
    , m_net(new QSpinBox())
    , m_subNet(new QSpinBox())
    , m_universe(new QSpinBox())
    , m_wholeSubNet(new QCheckBox())
{
    // The names must be set before the loop below, which builds the refusal labels' names from
    // them; refusalLabel() finds the labels by those names, such as "netBoxRefusal".
    m_net->setObjectName(QStringLiteral("netBox"));
    m_subNet->setObjectName(QStringLiteral("subNetBox"));
    m_universe->setObjectName(QStringLiteral("universeBox"));
    m_wholeSubNet->setObjectName(QStringLiteral("wholeSubNetBox"));
    // The ranges fill the bit fields of the port address exactly: 7 bits for the net, 4 each for
    // sub-net and universe. The highest port is 127 * 256 + 15 * 16 + 15 = 32767.
    m_net->setRange(0, 127);
    m_subNet->setRange(0, 15);
    m_universe->setRange(0, 15);
    m_netLabel->setBuddy(m_net);
    m_subNetLabel->setBuddy(m_subNet);
    m_universeLabel->setBuddy(m_universe);

    auto* grid = new QGridLayout();
    grid->addWidget(m_netLabel, 0, 0);
    grid->addWidget(m_subNetLabel, 0, 1);
    grid->addWidget(m_universeLabel, 0, 2);
    grid->addWidget(m_net, 1, 0);
    grid->addWidget(m_subNet, 1, 1);
    grid->addWidget(m_universe, 1, 2);
    // Under each box, what it cannot take: a number past the top of its range stays as typed
    // with the refusal under it, rather than the addresses going on with the keys before it.
    for (const auto& [column, box, caption] : {std::tuple{0, m_net, m_netLabel}, std::tuple{1, m_subNet, m_subNetLabel},
                                               std::tuple{2, m_universe, m_universeLabel}}) {
        auto* label = new QLabel();
        label->setObjectName(box->objectName() + QStringLiteral("Refusal"));
        grid->addWidget(label, 2, column);
        // The lambda reads range and caption when it is called, so the refusal follows a change of
        // language. The init captures copy the two pointers, which are structured bindings of the
        // loop and would not outlast it as references.
        m_refusals.push_back(new SpinBoxRefusal(
            box, label, [this, box = box, caption = caption] { return rangeText(box, caption); },
            [this] { emit validityChanged(); }));
    }
    grid->addWidget(m_wholeSubNet, 3, 0, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_universesLabel);
    layout->addWidget(m_rangeEdit);
    // Under the field, where the eyes are while typing.
    layout->addWidget(m_error);
    layout->addSpacing(16);
    layout->addLayout(grid);
    layout->addStretch(1);

    // The tab order comes after the layouts, because setTabOrder() links only widgets of the same
    // window and the boxes have no parent until the grid joins the page's layout.
    setTabOrder(m_rangeEdit, m_net);
    setTabOrder(m_net, m_subNet);
    setTabOrder(m_subNet, m_universe);
    setTabOrder(m_universe, m_wholeSubNet);

    connect(m_rangeEdit, &QLineEdit::textEdited, this, &CreateArtNetUniverseHelperPage::onTextEdited);
    for (QSpinBox* box : {m_net, m_subNet, m_universe})
        connect(box, &QSpinBox::valueChanged, this, &CreateArtNetUniverseHelperPage::onBoxesChanged);
    // Ticking selects all 16 universes of the sub-net, so the single universe box has no say and
    // is disabled. Unticking goes back to one universe, the value the box holds.
    connect(m_wholeSubNet, &QCheckBox::toggled, this, [this](bool checked) {
        m_universe->setEnabled(!checked);
        onBoxesChanged();
    });
    // The list is still empty, so this opens the page with blank boxes instead of zeros that would
    // look like a chosen address.
    followAddresses();
}

// A refused box makes the page invalid even when the field holds a good list, since what the user
// sees in the box is then not what would be added.
bool CreateArtNetUniverseHelperPage::isValid() const
{
    for (const SpinBoxRefusal* refusal : m_refusals) {
        if (!refusal->reason().isEmpty())
            return false;
    }
    return CreateUniverseHelperPage::isValid();
}

// Asks in the same order as isValid(), so the reason given belongs to the check that failed first.
QString CreateArtNetUniverseHelperPage::invalidReason() const
{
    for (const SpinBoxRefusal* refusal : m_refusals) {
        if (const QString why = refusal->reason(); !why.isEmpty())
            return why;
    }
    return CreateUniverseHelperPage::invalidReason();
}

// Gives null for a box that has no label of the matching name.
QLabel* CreateArtNetUniverseHelperPage::refusalLabel(const QSpinBox* box) const
{
    return findChild<QLabel*>(box->objectName() + QStringLiteral("Refusal"));
}

// The text is empty for a box that is disabled or blank. Blank is a normal state here:
// followAddresses() empties the boxes when the list is neither one address nor a whole sub-net.
// Otherwise it reads, for example, "Net is from 0 to 127."
QString CreateArtNetUniverseHelperPage::rangeText(const QSpinBox* box, const QLabel* caption) const
{
    if (!box->isEnabled() || box->text().isEmpty())
        return {};
    return universeText("CreateArtNetUniverseHelperPage", "%1 is from %2 to %3.")
        .arg(caption->text())
        .arg(box->minimum())
        .arg(box->maximum());
}

void CreateArtNetUniverseHelperPage::retranslateUi()
{
    retranslateCommon(universeText("CreateArtNetUniverseHelperPage", "Add Art-Net Outputs"));
    m_netLabel->setText(universeText("CreateArtNetUniverseHelperPage", "Net"));
    m_subNetLabel->setText(universeText("CreateArtNetUniverseHelperPage", "Sub-Net"));
    m_universeLabel->setText(universeText("CreateArtNetUniverseHelperPage", "Universe"));
    m_wholeSubNet->setText(universeText("CreateArtNetUniverseHelperPage", "All universes in sub-net"));
    // Runs after the captions are set, because rangeText() quotes them.
    for (SpinBoxRefusal* refusal : m_refusals)
        refusal->update();
}

void CreateArtNetUniverseHelperPage::pageEntered()
{
    parse();
    followAddresses();
    m_rangeEdit->selectAll();
    m_rangeEdit->setFocus(Qt::OtherFocusReason);
}

bool CreateArtNetUniverseHelperPage::pageLeft(HelperLeaveReason reason)
{
    // The base empties m_addresses first; followAddresses() then sees an empty list and blanks the
    // boxes.
    CreateUniverseHelperPage::pageLeft(reason);
    followAddresses();
    return true;
}

void CreateArtNetUniverseHelperPage::onTextEdited()
{
    parse();
    followAddresses();
}

// Writes the boxes' address into the field and parses it, as if it had been typed. With net 1,
// sub-net 2 and universe 3 the base is 256 + 32 = 288 and the field gets "291"; with the whole
// sub-net ticked it gets "288-303".
void CreateArtNetUniverseHelperPage::onBoxesChanged()
{
    const uint32_t base = ((uint32_t(m_net->value()) << 8) & 0x7FFF) | ((uint32_t(m_subNet->value()) * 16) & 0xFF);
    // The low four bits of base are zero, so OR with 15 gives the last universe of the sub-net and
    // OR with the box's value gives a single one.
    const QString typed = m_wholeSubNet->isChecked()
                              ? QStringLiteral("%1-%2").arg(base).arg(base | 15)
                              : QString::number(base | (uint32_t(m_universe->value()) & 15));
    {
        const QSignalBlocker blocker(m_rangeEdit);
        m_rangeEdit->setText(typed);
    }
    // setText() does not emit textEdited, so the list and the boxes are brought up to date by
    // direct calls.
    parse();
    followAddresses();
}

// The way back from m_addresses to the boxes. The blockers keep half-set boxes from writing the
// field: going from 291 to 1000 (net 3, sub-net 14, universe 8), setting the net alone would
// otherwise replace the typed text with 803.
void CreateArtNetUniverseHelperPage::followAddresses()
{
    const QSignalBlocker netBlocker(m_net);
    const QSignalBlocker subNetBlocker(m_subNet);
    const QSignalBlocker universeBlocker(m_universe);
    const QSignalBlocker checkBlocker(m_wholeSubNet);
    // The mask drops the universe bits, leaving net and sub-net. Ports 288 to 303 all give 288 and
    // match; 289 to 304 are also 16 ports, but 304 starts the next sub-net.
    const auto sameSubNet = [this] {
        for (const UniverseAddress& address : m_addresses) {
            if ((address.value() & 0x7FF0) != (m_addresses.front().value() & 0x7FF0))
                return false;
        }
        return true;
    };
    if (m_addresses.size() == 1) {
        const uint32_t port = m_addresses.front().value();
        m_net->setValue(int(artNetNetOf(port)));
        m_subNet->setValue(int(artNetSubNetOf(port)));
        m_universe->setValue(int(artNetUniverseOf(port)));
        m_universe->setEnabled(true);
        m_wholeSubNet->setChecked(false);
    } else if (m_addresses.size() == 16 && sameSubNet()) {
        const uint32_t port = m_addresses.front().value();
        m_net->setValue(int(artNetNetOf(port)));
        m_subNet->setValue(int(artNetSubNetOf(port)));
        // The value goes to 0 before the text is cleared, because clear() leaves value() alone.
        // Unticking the whole sub-net 288-303 thus starts at universe 0, port 288.
        m_universe->setValue(0);
        m_universe->clear();
        m_universe->setEnabled(false);
        m_wholeSubNet->setChecked(true);
    } else {
        // No single set of numbers describes this list, so the boxes go blank. Only their text
        // goes: a box the user leaves blank still counts with its last value in onBoxesChanged().
        for (QSpinBox* box : {m_net, m_subNet, m_universe})
            box->clear();
        m_universe->setEnabled(true);
        m_wholeSubNet->setChecked(false);
    }
}

// --- CreateSacnUniverseHelperPage -------------------------------------------------------------

CreateSacnUniverseHelperPage::CreateSacnUniverseHelperPage(HelperWidget* helper)
    : CreateUniverseHelperPage(helper, int16_t(UniverseAddress::Sacn))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_universesLabel);
    layout->addWidget(m_rangeEdit);
    // Under the field, where the eyes are while typing.
    layout->addWidget(m_error);
    layout->addStretch(1);
    // Connected after the base's handler and so run after it; there are no boxes to keep in step,
    // so parsing is all an edit needs.
    connect(m_rangeEdit, &QLineEdit::textEdited, this, [this] { parse(); });
}

void CreateSacnUniverseHelperPage::retranslateUi()
{
    retranslateCommon(universeText("CreateSacnUniverseHelperPage", "Add sACN Outputs"));
}

void CreateSacnUniverseHelperPage::pageEntered()
{
    // With the text selected, the first key typed replaces it.
    m_rangeEdit->selectAll();
    m_rangeEdit->setFocus(Qt::OtherFocusReason);
}
