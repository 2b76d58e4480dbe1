#pragma once

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QTimer>

#include "appengine/services/editing_context.h"
#include "archive/archive_ids.h"
#include "widgets/grouping_list_view.h"

class DeviceServices;
class FixturePainter;
class ZelvoUniversePatchModel;
class ZelvoUniverseSortFilterModel;

// The universes of the patch pane, grouped by owner. Choosing one makes it the current
// universe of the patch view; while fixtures are dragged, resting on another universe for
// a moment switches to it, so the drop can land on any universe.
class PatchUniverseListView : public GroupingListView
{
    Q_OBJECT

public:
    static constexpr int UNIVERSE_INDEX_ROLE = Qt::UserRole + 1; // 257
    static constexpr int GROUP_ROLE = Qt::UserRole + 11;         // 267
    static constexpr int HOVER_DELAY = 250;

    // The universes and the patch come from the devices, the patch marks from the painter.
    PatchUniverseListView(const EditingContext& editing, const DeviceServices& devices, FixturePainter* painter,
                          QWidget* parent = nullptr);

    ZelvoUniversePatchModel* patchModel() const { return m_patchModel; }
    const QTimer& hoverTimer() const { return m_hoverTimer; }
    QPersistentModelIndex hoveredDropIndex() const { return m_hoveredDropIndex; }
    // Makes a pending hover switch now, as its timer would when it ran out; nothing when
    // no switch is pending. Lets a caller skip the delay without waiting for it.
    void forceHoverSwitch();
    // The width that shows every universe's name whole, with room for the scroll bar that
    // a long list brings. Measured once and kept until the rows, their texts, the font or
    // the style change: the patch pane asks again each time it shows.
    int fittingWidth() const;

protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void selectUniverseOf(const QModelIndex& index);
    void onUniverseChanged(Archive::ObjectId universeId);
    void forgetHover();
    void switchToHoveredUniverse();
    int measureFittingWidth() const;

    EditingContext m_editing;
    ZelvoUniverseSortFilterModel* m_sortModel;
    ZelvoUniversePatchModel* m_patchModel;
    QTimer m_hoverTimer;
    QPersistentModelIndex m_hoveredDropIndex;
    // -1 while not measured.
    mutable int m_fittingWidth = -1;
};
