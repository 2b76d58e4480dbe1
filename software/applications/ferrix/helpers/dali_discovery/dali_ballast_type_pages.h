#pragma once

#include <QtCore/QItemSelection>

#include "widgets/util/helper/helper_pages.h"

class CheckedItemDelegate;
class DaliDiscoveryHelperEngine;
class QAction;
class QLabel;
class QListView;
class QTreeView;
class ZelvoHeaderLabel;
class ZelvoItemDelegate;

// Asks what becomes of the universe's existing patch before the discovered ballasts are
// patched.
class ConfirmDaliPatchOverwritePage : public HelperMenuPage
{
    Q_OBJECT

public:
    enum Option
    {
        DiscardAllPatch = 0,
        KeepNonClashingPatch = 1,
    };
    Q_ENUM(Option)

    explicit ConfirmDaliPatchOverwritePage(HelperWidget* helper);
    void retranslateUi() override;
};

// Offers the only DALI ballast type of the library for every discovered ballast at once.
class AutoAssignDaliBallastTypesPage : public HelperMenuPage
{
    Q_OBJECT

public:
    AutoAssignDaliBallastTypesPage(HelperWidget* helper, DaliDiscoveryHelperEngine& engine);
    void retranslateUi() override;
    void pageEntered() override;

private:
    DaliDiscoveryHelperEngine& m_engine;
};

// The discovered ballasts beside the DALI ballast types: a type checked in the tree is
// assigned to the selected ballasts; Commit patches every typed ballast.
class AssignDaliBallastTypesPage : public HelperPage
{
    Q_OBJECT

public:
    AssignDaliBallastTypesPage(HelperWidget* helper, DaliDiscoveryHelperEngine& engine);

    void retranslateUi() override;
    void updateIcons() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    ZelvoHeaderLabel* header() const { return m_header; }
    QListView* ballastList() const { return m_list; }
    QTreeView* typeTree() const { return m_tree; }
    // Shown in place of the tree while the library holds no DALI ballast type: why nothing
    // can be assigned, and where such types come from.
    QLabel* noTypesLabel() const { return m_noTypes; }
    QAction* selectAllAction() const { return m_selectAll; }

private:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void updateTypesShown();

    DaliDiscoveryHelperEngine& m_engine;
    ZelvoHeaderLabel* m_header;
    QAction* m_selectAll;
    QListView* m_list;
    QTreeView* m_tree;
    QLabel* m_noTypes;
    ZelvoItemDelegate* m_listDelegate;
    CheckedItemDelegate* m_treeDelegate;
};

