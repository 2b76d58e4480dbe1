#pragma once

#include <QtCore/QFlags>
#include <QtCore/QString>
#include <QtCore/QVariant>

class HelperPage;

// The id of a page within its helper: the helper's own pages count 0, 1, 2 ...; the pages
// of helper modules count -1, -2, -3 ... so the two never collide.
using HelperPageId = int;

// A page named by object rather than by id (the checkpoints do so).
using HelperPageHandle = HelperPage*;

// The navigation buttons of a helper.
enum class HelperNavigation : int
{
    Back = 1,
    Next = 2,
    Finish = 4,
    Cancel = 8,
    Home = 16,
};
Q_DECLARE_FLAGS(HelperNavigationMask, HelperNavigation)
Q_DECLARE_OPERATORS_FOR_FLAGS(HelperNavigationMask)

// Why a helper leaves its current page; the page's leave hook and its undo manager hear
// the same reason.
enum class HelperLeaveReason : int
{
    Back = 0,
    Forward = 1,
    Finish = 2,
    Cancel = 3,
    Home = 4,
};

// One step of a helper's page history. Visited once the page has actually been shown;
// entries added on the user's behalf (checkpoint jumps, page sequences) stay unvisited.
struct HelperHistoryEntry
{
    HelperPageId id = 0;
    bool visited = false;
};

// One button of a helper's message dialog. The kind picks the button's role: 2 accept, 3
// reject, 4 destructive, anything else yes. Clicking it ends the dialog with the value.
struct HelperDialogButton
{
    QString text;
    int kind = 2;
    QVariant value;
};
