/*
 * Offers the ways to give discovered DALI ballasts their types: what to do with patch that exists
 * already, one type for all ballasts, or a choice by hand from a list of ballasts and a tree of
 * types. The two assignment pages keep no assignments themselves; they pass choices to the shared
 * engine and read names, selection and available types back from it. Assignments have to be in the
 * engine before its commit is called, and a refused commit leaves the helper open with a message.
 */
#include "dali_ballast_type_pages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include "dali_discovery_helper_engine.h"
#include "ru_dev/models/dali_ballast_model.h"
#include "widgets/style/checked_item_delegate.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace {

// Packs the rows' addresses into a bit set, one bit per address: addresses 0 and 5 give 1 + 32 =
// 33. Repeated addresses fold into one bit, and no rows give 0.
DaliAddressSet addressesOf(const QModelIndexList& indexes)
{
    DaliAddressSet set = 0;
    for (const QModelIndex& index : indexes) {
        const int address = index.data(DaliBallastModel::AddressRole).toInt();
        // The range check keeps the shift from running past the slots. The 1 is converted to the
        // set's type first, as shifting a plain int by 40 would be undefined.
        if (address >= 0 && address < DaliBallastModel::SLOT_COUNT)
            set |= DaliAddressSet(1) << address;
    }
    return set;
}

// A commit the undo manager refused (a capacity of the project or its controller would be
// exceeded) changed nothing: the helper stays where it is and says so, so the user never
// takes the ballasts for patched.
void reportRefusedDaliCommit(HelperPage& page)
{
    // A free function has no tr() of its own, so the translation context is named in each call.
    page.showMessage(QCoreApplication::translate("DaliDiscoveryHelper", "The ballasts could not be patched."),
                     QCoreApplication::translate("DaliDiscoveryHelper",
                                                 "The project has no room for the new fixtures. Nothing was changed."),
                     QCoreApplication::translate("DaliDiscoveryHelper", "OK"));
}

} // namespace

// --- ConfirmDaliPatchOverwritePage -------------------------------------------------------

ConfirmDaliPatchOverwritePage::ConfirmDaliPatchOverwritePage(HelperWidget* helper) : HelperMenuPage(helper)
{
    // Items start without text; the data value is the key by which retranslateUi finds them again
    // to set their words.
    addItem({QString(), QString(), 0, QVariant::fromValue(DiscardAllPatch)});
    addItem({QString(), QString(), 0, QVariant::fromValue(KeepNonClashingPatch)});
    setButtonMask(HelperNavigationMask(HelperNavigation::Back));
    retranslateUi();
}

void ConfirmDaliPatchOverwritePage::retranslateUi()
{
    setTitle(tr("There is existing DALI patch."));
    setSubtitle(tr("Which of the patch do you want to keep?"));
    setItemText(QVariant::fromValue(DiscardAllPatch), tr("Discard all patch"));
    setItemText(QVariant::fromValue(KeepNonClashingPatch), tr("Keep non-clashing patch"));
}

// --- AutoAssignDaliBallastTypesPage ------------------------------------------------------

AutoAssignDaliBallastTypesPage::AutoAssignDaliBallastTypesPage(HelperWidget* helper, DaliDiscoveryHelperEngine& engine)
    : HelperMenuPage(helper), m_engine(engine)
{
    addItem({QString(), QString(), 0, true});
    addItem({QString(), QString(), 1, false});
    setButtonMask(HelperNavigationMask(HelperNavigation::Back));
    // The item carrying false does nothing in this handler; only the one carrying true assigns and
    // commits straight away.
    connect(this, &HelperMenuPage::activated, this, [this](const QVariant& data) {
        if (!data.toBool())
            return;
        // Assign before commit, so that the commit has the single type to write for the ballasts.
        m_engine.assignSingleTypeToAll();
        if (!m_engine.commit()) {
            reportRefusedDaliCommit(*this);
            return;
        }
        // The page's button mask offers only Back, so a successful commit closes the helper from
        // here.
        if (HelperWidget* owner = this->helper())
            owner->accept();
    });
    retranslateUi();
}

void AutoAssignDaliBallastTypesPage::retranslateUi()
{
    const QString name = m_engine.singleAvailableTypeName();
    setTitle(tr("There is only one available DALI ballast type."));
    setSubtitle(tr("Do you want to assign %1 to all of the discovered ballasts?").arg(name));
    setItemText(true, tr("Assign %1 to all discovered ballasts").arg(name),
                tr("All non-clashing discovered ballasts will be added to the patch."));
    setItemText(false, tr("Customise the type assignment"),
                tr("You can also optionally leave some discovered ballasts unpatched."));
}

void AutoAssignDaliBallastTypesPage::pageEntered()
{
    // The library may have changed its names since the page was made.
    retranslateUi();
}

// --- AssignDaliBallastTypesPage ----------------------------------------------------------

AssignDaliBallastTypesPage::AssignDaliBallastTypesPage(HelperWidget* helper, DaliDiscoveryHelperEngine& engine)
    : HelperPage(helper)
    , m_engine(engine)
    , m_header(new ZelvoHeaderLabel(this))
    , m_selectAll(new QAction(this))
    , m_list(new QListView(this))
    , m_tree(new QTreeView(this))
    , m_noTypes(new QLabel(this))
    , m_listDelegate(new ZelvoItemDelegate(this))
    , m_treeDelegate(new CheckedItemDelegate(this))
{
    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addAction(m_selectAll);
    connect(m_selectAll, &QAction::triggered, m_list, &QListView::selectAll);

    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The model is set before the selectionModel() connection further down, because setModel gives
    // the view a new selection model and a connection to the earlier one would hear nothing.
    m_list->setModel(engine.typeMappingModel());
    m_listDelegate->card.flags |= CardStyle::Decoration;
    m_list->setItemDelegate(m_listDelegate);

    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setMouseTracking(true);
    m_tree->setHeaderHidden(true);
    // Always fully expanded: branch marks and indentation would only take the names'
    // room; a maker's row reads as a heading without them, having no check mark.
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(0);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setModel(engine.assignedTypeModel());
    m_tree->setItemDelegate(m_treeDelegate);
    const int iconSize = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, m_tree);
    m_tree->setIconSize(QSize(iconSize, iconSize));
    m_tree->expandAll();
    // Types can be chosen only while ballasts are selected; onSelectionChanged and pageEntered
    // switch the tree on again.
    m_tree->setEnabled(false);
    // A library that refills its tree collapses it again.
    connect(engine.assignedTypeModel(), &QAbstractItemModel::modelReset, m_tree, &QTreeView::expandAll);
    connect(engine.assignedTypeModel(), &QAbstractItemModel::rowsInserted, m_tree, &QTreeView::expandAll);
    // These two signals share a signature and fit one list; modelReset takes no row arguments and
    // needs its own connect. Together they swap the tree for the label when the last type goes,
    // and back when one arrives.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(engine.assignedTypeModel(), signal, this, &AssignDaliBallastTypesPage::updateTypesShown);
    connect(engine.assignedTypeModel(), &QAbstractItemModel::modelReset, this,
            &AssignDaliBallastTypesPage::updateTypesShown);

    m_noTypes->setObjectName(QStringLiteral("noTypesLabel"));
    m_noTypes->setWordWrap(true);
    m_noTypes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_noTypes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_noTypes->setContentsMargins(8, 8, 8, 8);

    auto* types = new QVBoxLayout;
    types->setContentsMargins(0, 0, 0, 0);
    types->addWidget(m_noTypes);
    types->addWidget(m_tree, 1);
    auto* views = new QHBoxLayout;
    // A ballast's row carries its address and its type's name, a type's row the name
    // under its maker: both need the same room.
    views->addWidget(m_list, 1);
    views->addLayout(types, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(toolBar);
    layout->addLayout(views, 1);
    setTabOrder(m_list, m_tree);
    setFocusProxy(m_list);

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AssignDaliBallastTypesPage::onSelectionChanged);
    setButtonMask(HelperNavigation::Back | HelperNavigation::Finish | HelperNavigation::Cancel);
    // Returning true lets the commit button finish the helper, false keeps the page open. With no
    // type assigned the user is asked first, and the question depends on whether existing patch
    // would be lost.
    setAcceptAction([this] {
        HelperWidget* owner = this->helper();
        if (!m_engine.hasAssignedTypes()) {
            const QString title = tr("Are you sure you want to commit?");
            if (m_engine.universeHasPatch() && m_engine.discardExistingPatch()) {
                const QVariant answer = execDialog(
                    title, tr("No discovered ballasts were assigned a type. This will clear the DALI patch."),
                    {{tr("Cancel"), 0, false}, {tr("Clear patch"), 2, true}});
                // An invalid answer counts as Cancel. After "Clear patch" control falls through to
                // the commit below, which has to run even with nothing assigned, as it carries out
                // the clearing.
                if (!(answer.isValid() && answer.toBool()))
                    return false;
            } else {
                const QVariant answer = execDialog(
                    title, tr("No discovered ballasts were assigned a type. No change will be made to the patch."),
                    {{tr("Cancel"), 0, false}, {tr("Continue"), 2, true}});
                // There is nothing to write here, so "Continue" finishes without calling commit.
                return answer.isValid() && answer.toBool();
            }
        }
        if (m_engine.commit())
            return true;
        if (owner)
            reportRefusedDaliCommit(*this);
        return false;
    });
    // Cancel goes back to page 3 of the helper; the false result means the rejection itself is not
    // agreed to.
    setRejectAction([this] {
        if (HelperWidget* owner = this->helper())
            owner->backToPage(3);
        return false;
    });
    retranslateUi();
}

void AssignDaliBallastTypesPage::retranslateUi()
{
    m_header->setTitle(tr("Assign types to the DALI ballasts"));
    m_header->setSubtitle(tr("Unassigned and clashing ballasts will not be patched."));
    m_selectAll->setText(tr("Select All"));
    // With an empty tool tip QAction falls back to its text, so the tip follows the translated
    // words.
    m_selectAll->setToolTip(QString());
    setFinishButtonText(tr("Commit"));
    m_noTypes->setText(
        tr("The fixture library holds no DALI ballast types, so the ballasts cannot be given a type.") + QStringLiteral("\n\n")
        + tr("DALI ballast types are fixture types of the class \"dali\". They come with the program, from the online "
             "fixture library, or from a definition of your own in %1.")
              .arg(QDir::toNativeSeparators(m_engine.userFixturesFolder())));
    updateTypesShown();
}

// The label and the tree share one column and are never both shown: without types the explanation
// takes the tree's place.
void AssignDaliBallastTypesPage::updateTypesShown()
{
    const bool any = m_engine.hasAvailableTypes();
    m_noTypes->setVisible(!any);
    m_tree->setVisible(any);
}

void AssignDaliBallastTypesPage::updateIcons()
{
    m_treeDelegate->loadIcons();
    // Item views paint on their viewport, so that is the widget to repaint after the delegate has
    // loaded new icons.
    m_tree->viewport()->update();
    m_list->viewport()->update();
}

// Brings the page in line with the engine, whose types and selection may have changed while
// another page was shown.
void AssignDaliBallastTypesPage::pageEntered()
{
    updateTypesShown();
    m_tree->expandAll();
    m_tree->setEnabled(m_engine.hasSelection());
}

bool AssignDaliBallastTypesPage::pageLeft(HelperLeaveReason)
{
    // Clearing the view also runs onSelectionChanged, which takes the ballasts out of the engine's
    // selection, so the next visit starts with none selected.
    m_list->clearSelection();
    return true;
}

// Qt reports only the differences. With addresses 2 and 3 selected, a plain click on 7 passes 128
// as added and 12 as removed. The engine keeps the running selection, so it must be updated before
// hasSelection is asked.
void AssignDaliBallastTypesPage::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    m_engine.updateSelection(addressesOf(selected.indexes()), addressesOf(deselected.indexes()));
    m_tree->setEnabled(m_engine.hasSelection());
}
