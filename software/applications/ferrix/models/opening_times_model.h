#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QtCore/QObject>

#include "archive/array_change.h"
#include "archive/object_ptr.h"
#include "event/instance.h"

class OpeningTimesTagSet;
class TagSet;

// The open periods of the project's opening-times tag set as one week of occurrences, for
// the opening-times editor's week view: one instance per period, in the set's order, with
// the period's event id, a start in the week of 1 to 7 January of year 1 (UTC) and the
// period's length. A period that reaches past the locale's week is placed a week earlier.
// GUI thread only.
class OpeningTimesModel : public QObject
{
    Q_OBJECT

public:
    explicit OpeningTimesModel(QObject* parent = nullptr);
    ~OpeningTimesModel() override;

    // Finds the first opening-times tag set and builds its occurrences; at activation.
    void load();
    // Empties the list and forgets the set; at deactivation.
    void clear();
    // Rebuilds when the change adds, removes or changes the periods of the set in use.
    void onTagSetArrayChanged(const Archive::ArrayChange<TagSet>& change);

    const std::vector<Scheduling::Instance>& items() const { return m_items; }
    // The first occurrence of the period with that event id.
    std::optional<Scheduling::Instance> findItem(int32_t periodId) const;

signals:
    void itemsChanged();

private:
    void build();
    void rebuild();

    Archive::ConstObjectPtr<OpeningTimesTagSet> m_tagSet;
    std::vector<Scheduling::Instance> m_items;
};
