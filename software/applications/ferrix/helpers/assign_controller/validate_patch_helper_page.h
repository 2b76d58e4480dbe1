#pragma once

#include <QtCore/QIdentityProxyModel>

#include "models/zelvo_universe_proxy_model.h"
#include "widgets/style/checked_item_delegate.h"
#include "widgets/util/helper/helper_page.h"

class AssignControllerHelperModel;
class QLabel;
class QListView;
class UniverseModel;
class UniverseNameCache;
class ZelvoHeaderLabel;

// The project's universes with a check box each; the check state is the helper model's
// unpatch set. A universe the set cannot hold is shown without a check box. Each is named
// as the Patch tab names it (a DALI universe "DALI", not its interface's "Interface 0").
class CheckableUniverseModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    CheckableUniverseModel(AssignControllerHelperModel& model, UniverseNameCache* names, QObject* parent);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    // The universe's id, or -1 where the row has none.
    static int64_t universeOf(const QModelIndex& index);
    bool isCheckable(const QModelIndex& index) const;

    AssignControllerHelperModel& m_model;
    UniverseNameCache* m_names;
};

// A universe row with its patched channel count as the detail line.
class ValidatePatchUniverseItemDelegate : public CheckedItemDelegate
{
    Q_OBJECT

public:
    using CheckedItemDelegate::CheckedItemDelegate;
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};

// The universes with channels patched, sorted as the Patch tab's list: a universe with
// none has nothing to unpatch.
class PatchedUniverseSortFilterModel : public ZelvoUniverseSortFilterModel
{
    Q_OBJECT

public:
    using ZelvoUniverseSortFilterModel::ZelvoUniverseSortFilterModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

// The universes to unpatch so that the chosen controller can hold the rest of the patch;
// valid once enough channels are freed.
class ValidatePatchHelperPage : public HelperPage
{
    Q_OBJECT

public:
    ValidatePatchHelperPage(HelperWidget* helper, UniverseModel& universes, UniverseNameCache* names,
                            AssignControllerHelperModel& model);

    bool isValid() const override;
    // The status line's words: how many channels are still to be unpatched, or that the
    // controller has said nothing of its capacity.
    QString invalidReason() const override;
    void pageEntered() override;
    void retranslateUi() override;

    ZelvoHeaderLabel* header() const { return m_header; }
    QLabel* loadLabel() const { return m_load; }
    QListView* list() const { return m_list; }
    QLabel* statusLabel() const { return m_status; }
    CheckableUniverseModel* checkableModel() const { return m_checkable; }
    PatchedUniverseSortFilterModel* sortedModel() const { return m_sorted; }

private:
    QString statusText() const;
    bool capacityKnown() const;
    QString capacityUnknownText() const;
    // The capacity is known and the project's patch is larger: only then is unpatching offered.
    bool patchExceedsCapacity() const;
    // Both numbers: the channels patched and the controller's capacity.
    QString loadText() const;
    void updateTexts();
    void refreshStatus();

    AssignControllerHelperModel& m_model;
    ZelvoHeaderLabel* m_header;
    CheckableUniverseModel* m_checkable;
    PatchedUniverseSortFilterModel* m_sorted;
    ValidatePatchUniverseItemDelegate* m_delegate;
    QLabel* m_load;
    QListView* m_list;
    QLabel* m_status;
};
