#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include <QtCore/QObject>

#include "archive/archive_ids.h"

// The capacity the project's controller holds the patch to, the one reading that the Patch
// header, the controller page, the upload and every check of the patch share: what the
// controller reports while it is found and reports one, else what the project stored for
// it (array 19, object 0). 0: none known, and nothing is refused for it. GUI thread only.
uint32_t projectPatchCapacity();

// How much of the project controller's capacity the patch uses: the controller's load as
// the usage tracker computes it, of projectPatchCapacity. The program has one, which the
// controller page tells what the controller reports. GUI thread only; the patch cache
// reaches it through a queued connection, so a patch change made in a commit shows after
// the commit's notification has ended.
class PatchUsage : public QObject
{
    Q_OBJECT

public:
    explicit PatchUsage(QObject* parent = nullptr);

    uint32_t used() const { return m_used; }
    uint32_t total() const { return m_total; }

    // Re-reads both and always announces them; from then on changes are followed.
    void refresh();
    // 0 of 0, announced, and kept until the next refresh.
    void reset();
    // Re-reads the capacity; announces only a change of it.
    void onControllerChanged();
    // Re-reads the load; announces only a change of it.
    void onPatchChanged();
    // What the project's controller reports while it is found; empty while it is not, and
    // after a reset. Announces a change of the capacity.
    void setReportedCapacity(std::optional<uint32_t> capacity);

signals:
    void usageChanged(uint used, uint total);

private:
    bool readUsed();
    bool readTotal();

    uint32_t m_used = 0;
    uint32_t m_total = 0;
    // Between reset and the next refresh no project is shown. A patch change queued before
    // the reset may still be delivered while the closing project's database exists (closing
    // runs a local event loop), and must not bring its load back.
    bool m_following = false;
};
