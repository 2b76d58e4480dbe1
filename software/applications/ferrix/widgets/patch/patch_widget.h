#pragma once

#include <functional>

#include <QtWidgets/QWidget>

#include "archive/archive_ids.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class DeviceServices;
class EditingContext;
class ElidedLabel;
class FixturePainter;
class HelperLaunchActions;
class IdChangeSet;
class PatchUniverseListView;
class PatchUsageWidget;
class PatchView;
class QAction;
class QSplitter;

// The Patch tab: the universe list on the left and the channel grid of the current
// universe on the right, under a tool bar that names the universe, shows the controller's
// channel usage and offers highlighting, discovery and unpatching.
class PatchWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum HelperKind
    {
        AssignControllerHelper,
        RdmDiscoveryHelper,
        DaliDiscoveryHelper,
    };
    // Runs one of the discovery flow's helpers modally for the current universe.
    using HelperRunner = std::function<void(HelperKind kind, Archive::ObjectId universeId)>;

    // The devices bundle gives the patch, the universes, their names and usage and the live
    // output; the universe list drags fixtures to the painter. The channel grid is the view
    // given, which the widget takes into its layout; the launch actions may be null.
    PatchWidget(const EditingContext& editing, const DeviceServices& devices, FixturePainter* painter,
                HelperLaunchActions* launchActions, PatchView* view, QWidget* parent = nullptr);
    ~PatchWidget() override;

    void retranslateUi() override;
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);

    PatchView* patchView() const { return m_view; }
    PatchUniverseListView* universeList() const { return m_universes; }
    ElidedLabel* nameLabel() const { return m_nameLabel; }
    PatchUsageWidget* usageLabel() const { return m_usageLabel; }
    QAction* discoverAction() const { return m_discoverAction; }
    QSplitter* splitter() const { return m_splitter; }
    // The universe column has the width the user gave it (by a drag now, or kept from an
    // earlier run): it no longer widens by itself to fit the names.
    void keepUniverseColumnAsSized() { m_columnSizedByUser = true; }

    // The title and subtitle of the assign-controller helper's welcome page; the title is
    // the same when an upload asks for a controller.
    static QString assignControllerTitle();
    static QString assignControllerSubtitle();

    // The helpers the discover action runs; the commissioning helpers plug in here.
    void setHelperRunner(HelperRunner runner) { m_helperRunner = std::move(runner); }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onUniverseChanged(Archive::ObjectId universeId);
    void onUniverseNameChanged(Archive::ObjectId universeId);
    void updateDiscoverTexts(Archive::ObjectId universeId);
    // Widens the universe column to show every name whole, until the user sizes it; never
    // narrows it.
    void fitUniverseColumn();
    void discover();
    // True when the project's controller has a device assigned, after offering to assign one.
    bool ensureControllerAssigned(Archive::ObjectId universeId);
    void runHelper(HelperKind kind, Archive::ObjectId universeId);

    const DeviceServices& m_devices;
    PatchView* m_view;
    ElidedLabel* m_nameLabel;
    PatchUsageWidget* m_usageLabel;
    QAction* m_discoverAction;
    PatchUniverseListView* m_universes;
    QSplitter* m_splitter;
    bool m_columnSizedByUser = false;
    HelperRunner m_helperRunner;
};
