/*
 * Lets the user tick universes to unpatch until the rest of the patch fits the chosen controller.
 * Rows run from the universe model through a proxy that adds names and check boxes, then through a
 * second that sorts and drops universes without patched channels, to the list view. A tick travels
 * back down the same chain into the helper model's unpatch set, which holds the check state for
 * everyone. When the model signals a new excess count, the page rewrites its texts and announces a
 * validity change. The project itself is not altered here; that waits for the model's commit.
 */
#include "helpers/assign_controller/validate_patch_helper_page.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "appengine/universe_name_cache.h"
#include "helpers/assign_controller/assign_controller_helper.h"
#include "models/zelvo_universe_proxy_model.h"
#include "project/edition_constants.h"
#include "ru_dev/models/universe_model.h"
#include "widgets/style/card_style.h"
#include "widgets/zelvo_header_label.h"

namespace validate_patch_helper_page_detail {

// The universe model's object id role.
constexpr int UNIVERSE_ID_ROLE = Qt::UserRole + 1;

} // namespace validate_patch_helper_page_detail

// --- CheckableUniverseModel -----------------------------------------------------------------

CheckableUniverseModel::CheckableUniverseModel(AssignControllerHelperModel& model, UniverseNameCache* names,
                                               QObject* parent)
    : QIdentityProxyModel(parent), m_model(model), m_names(names)
{
    // Without a name cache the rows keep the source model's display text, so there is nothing to
    // listen to.
    if (!m_names)
        return;
    // Names come from the cache and not from the source model, so a rename has to be announced
    // from here for the views to redraw. The whole first column is refreshed, whichever universe
    // was renamed.
    connect(m_names, &UniverseNameCache::universeNameChanged, this, [this] {
        const int rows = rowCount();
        if (rows > 0)
            emit dataChanged(index(0, 0), index(rows - 1, 0), {Qt::DisplayRole});
    });
}

int64_t CheckableUniverseModel::universeOf(const QModelIndex& index)
{
    // A row without an id yields an invalid variant, the conversion fails and the result is -1.
    // The 64-bit result leaves room for every 32-bit id beside that marker.
    bool ok = false;
    const uint value = index.data(validate_patch_helper_page_detail::UNIVERSE_ID_ROLE).toUInt(&ok);
    return ok ? int64_t(value) : -1;
}

bool CheckableUniverseModel::isCheckable(const QModelIndex& index) const
{
    // With the set's 80 bits, id 79 gets a check box and id 80 does not; a row without an id is
    // refused as well.
    const int64_t universe = universeOf(index);
    return universe >= 0 && uint64_t(universe) < m_model.unpatchSet().size();
}

Qt::ItemFlags CheckableUniverseModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    // The flag is cleared as well as set, so a source row that is checkable by itself does not
    // show a box the unpatch set cannot back.
    return isCheckable(index) ? flags | Qt::ItemIsUserCheckable : flags & ~Qt::ItemIsUserCheckable;
}

QVariant CheckableUniverseModel::data(const QModelIndex& index, int role) const
{
    // Falls through to the source's own text for other columns, for rows without an id and when
    // there is no cache.
    if (role == Qt::DisplayRole && m_names && index.column() == 0) {
        const int64_t universe = universeOf(index);
        if (universe >= 0)
            return m_names->universeName(Archive::ObjectId(universe));
    }
    if (role != Qt::CheckStateRole)
        return QIdentityProxyModel::data(index, role);
    // An invalid variant makes the view draw no box at all, whereas Qt::Unchecked would draw an
    // empty one.
    if (!isCheckable(index))
        return QVariant();
    return m_model.isUnpatched(uint32_t(universeOf(index))) ? Qt::Checked : Qt::Unchecked;
}

bool CheckableUniverseModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole)
        return QIdentityProxyModel::setData(index, value, role);
    // The unpatch set has room for universe ids below its size only; the others stay.
    if (!isCheckable(index))
        return false;
    // Any value other than Qt::Checked, a partial check included, takes the universe out of the
    // set.
    if (!m_model.setUnpatchUniverse(uint32_t(universeOf(index)), value.toInt() == Qt::Checked))
        return false;
    // The check state lives outside the source model, which therefore sends no signal for it;
    // without this one the box would keep its old look.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

// --- ValidatePatchUniverseItemDelegate ------------------------------------------------------

void ValidatePatchUniverseItemDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    CheckedItemDelegate::updateStyleOption(card, index);
    card.flags |= CardStyle::DetailedText;
    card.subtitle = QCoreApplication::translate("ValidatePatchUniverseItemDelegate", "%n channel(s) used", nullptr,
                                                index.data(UniverseModel::PatchedChannelsRole).toInt());
}

// --- PatchedUniverseSortFilterModel ---------------------------------------------------------

bool PatchedUniverseSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!ZelvoUniverseSortFilterModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    // Reads the count through the proxy below, which passes the role on to the universe model.
    // Ticking a universe does not change that count, so its row stays and can be unticked.
    return sourceModel()->index(sourceRow, 0, sourceParent).data(UniverseModel::PatchedChannelsRole).toInt() > 0;
}

// --- ValidatePatchHelperPage ----------------------------------------------------------------

ValidatePatchHelperPage::ValidatePatchHelperPage(HelperWidget* helper, UniverseModel& universes,
                                                 UniverseNameCache* names, AssignControllerHelperModel& model)
    : HelperPage(helper)
    , m_model(model)
    , m_header(new ZelvoHeaderLabel(this))
    , m_checkable(new CheckableUniverseModel(model, names, this))
    , m_sorted(new PatchedUniverseSortFilterModel(this))
    , m_delegate(new ValidatePatchUniverseItemDelegate(this))
    , m_load(new QLabel(this))
    , m_list(new QListView(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("validatePatchHelperPage"));
    m_checkable->setSourceModel(&universes);
    m_sorted->setSourceModel(m_checkable);
    // A sort proxy keeps the source order until it is given a column to sort by.
    m_sorted->sort(0);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // The choice is made with the check boxes, so a selection would only compete with them.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setModel(m_sorted);
    m_list->setItemDelegate(m_delegate);
    m_status->setObjectName(QStringLiteral("validatePatchStatus"));
    m_status->setWordWrap(true);
    m_load->setObjectName(QStringLiteral("validatePatchLoad"));
    m_load->setWordWrap(true);
    // Read as the header's last line.
    m_load->setAlignment(Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_load);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);
    // Takes the room of the list while it is hidden, so that the header stays at the top.
    layout->addStretch(0);
    setFocusProxy(m_list);

    connect(&m_model, &AssignControllerHelperModel::excessChannelCountChanged, this,
            &ValidatePatchHelperPage::refreshStatus);
    // Fills the texts for the first time, since the signal connected above reports later changes
    // only.
    refreshStatus();
}

bool ValidatePatchHelperPage::isValid() const
{
    // Asks the model each time, so no stored validity can fall out of step; refreshStatus tells
    // listeners when to ask again.
    return !m_model.hasExcess();
}

void ValidatePatchHelperPage::pageEntered()
{
    // The texts name the chosen controller, which may be another one than at the last visit.
    updateTexts();
}

void ValidatePatchHelperPage::retranslateUi()
{
    updateTexts();
    m_delegate->loadIcons();
}

bool ValidatePatchHelperPage::capacityKnown() const
{
    // A controller that has reported no capacity (0) holds no channels as far as anyone
    // knows: unpatching the whole project would not make it fit, and asking for it would
    // send the user unpatching for nothing.
    return m_model.capacity() > 0;
}

QString ValidatePatchHelperPage::capacityUnknownText() const
{
    return tr("%1 has not reported its capacity.").arg(m_model.editor().displayName());
}

// For example, with a capacity of 512 and 600 channels patched, ticking a universe of 100 leaves
// 500: the load after unpatching fits, yet this stays true because 600 is still compared with 512.
bool ValidatePatchHelperPage::patchExceedsCapacity() const
{
    // Against the patch as it is, not as it would be after the checked universes go: a
    // user who has checked enough keeps the list to change the choice.
    return capacityKnown() && m_model.currentLoad() > m_model.capacity();
}

QString ValidatePatchHelperPage::loadText() const
{
    // The translation fills in the load and picks the plural form from it; the two arg calls then
    // supply the name and the capacity, in that order.
    return tr("%n channel(s) patched; the capacity of %1 is %2.", nullptr, m_model.currentLoad())
        .arg(m_model.editor().displayName())
        .arg(m_model.capacity());
}

void ValidatePatchHelperPage::updateTexts()
{
    const QString name = m_model.editor().displayName();
    // Has to be tested first: patchExceedsCapacity is also false for an unknown capacity, so the
    // last branch would otherwise claim that the patch fits.
    if (!capacityKnown()) {
        m_header->setTitle(capacityUnknownText());
        m_header->setSubtitle(tr("The project's patch is checked against it once it does: wait, or go Back and choose another %1.")
                                  .arg(QString(EditionConstants::controllerProductName)));
    } else if (patchExceedsCapacity()) {
        m_header->setTitle(tr("Unpatch some outputs"));
        m_header->setSubtitle(
            tr("%1 cannot support the current number of patched channels. Select the universes to unpatch.").arg(name));
    } else {
        // The capacity arrived while the page waited for it, and the patch fits: nothing
        // to unpatch, only Commit.
        m_header->setTitle(tr("%1 can hold the project's patch").arg(name));
        m_header->setSubtitle(tr("Commit assigns it to the project."));
    }
    m_load->setText(loadText());
    // Hidden while the capacity is unknown, as the line would otherwise state a capacity of 0.
    m_load->setVisible(capacityKnown());
    m_list->setVisible(patchExceedsCapacity());
    m_status->setText(statusText());
    // Needs both conditions: the line goes once enough is ticked, while the list stays, and it
    // does not ask for unpatching when the capacity is unknown.
    m_status->setVisible(patchExceedsCapacity() && m_model.hasExcess());
}

QString ValidatePatchHelperPage::statusText() const
{
    return tr("You need to unpatch %n more channel(s)", nullptr, m_model.excessChannelCount());
}

QString ValidatePatchHelperPage::invalidReason() const
{
    if (isValid())
        return QString();
    // Without a known capacity a number of channels to unpatch would mean nothing, so the missing
    // report is given as the reason.
    return capacityKnown() ? statusText() : capacityUnknownText();
}

void ValidatePatchHelperPage::refreshStatus()
{
    // Texts come first, so that whoever reacts to the signal finds the page already up to date.
    updateTexts();
    emit validityChanged();
}
