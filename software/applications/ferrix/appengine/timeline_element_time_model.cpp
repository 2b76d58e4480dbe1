/*
 * Presents the times and skew settings of the selected timeline elements as properties, and passes
 * edits on to the element editor. Data flows in a circle: setValue changes the elements through
 * the editor and stores nothing here, while refresh reads the selection back into the stored
 * common values and announces what changed. value and flags answer from those stored values alone,
 * so they are as current as the last refresh.
 */
#include "appengine/timeline_element_time_model.h"

#include <initializer_list>

#include "appengine/zelvo_timeline_el_editor.h"
#include "programming/timeline_el.h"
#include "programming/timeline_fragment.h"
#include "ru_dev/timeline/timeline_el_editor.h"

namespace timeline_element_time_model {

// Another type is converted through the number it holds.
template <class E>
E enumValueOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<E>())
        return value.value<E>();
    // An int 1 becomes E(1); a value that cannot be read as a number becomes E(0), since toInt
    // then returns 0.
    return E(value.toInt());
}

void registerSkewTypes()
{
    // A static local is initialised once, so later models skip the registration.
    static const bool registered = [] {
        qRegisterMetaType<SkewType>("SkewType");
        qRegisterMetaType<SkewDirection>("SkewDirection");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace timeline_element_time_model

using namespace timeline_element_time_model;

TimelineElementTimeModel::TimelineElementTimeModel(ZelvoTimelineElEditor* editor, QObject* parent)
    : AbstractPropertyModel(parent), m_editor(editor)
{
    registerSkewTypes();
}

TimelineElementTimeModel::~TimelineElementTimeModel() = default;

QList<int> TimelineElementTimeModel::propertyIds() const
{
    return {Start, End, Duration, FadeTime, ReleaseTime, SkewTypeId, SkewDirectionId};
}

QVariant TimelineElementTimeModel::value(int propertyId) const
{
    // The ids from Start to ReleaseTime are also the indices into the array of five times, so they
    // have to stay contiguous and within 0 to 4.
    if (propertyId >= Start && propertyId <= ReleaseTime)
        return m_times[propertyId].toVariant();
    if (propertyId == SkewTypeId)
        return m_skewType.toVariant();
    if (propertyId == SkewDirectionId)
        return m_skewDirection.toVariant();
    return QVariant();
}

AbstractPropertyModel::Flags TimelineElementTimeModel::flags(int propertyId) const
{
    // A time without a common value, as when nothing is selected, stays enabled but is not shown.
    if (propertyId >= Start && propertyId <= ReleaseTime)
        return m_times[propertyId].isEmpty() ? Flags(Enabled) : Flags(Enabled | Visible);
    // The skew properties are not marked visible, whatever they hold.
    if (propertyId == SkewTypeId || propertyId == SkewDirectionId)
        return Enabled;
    return Enabled | Visible;
}

QAction* TimelineElementTimeModel::action(int) const
{
    return nullptr;
}

// Returns the editor's answer, or false for an id not listed here.
bool TimelineElementTimeModel::setValue(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case Start:
        return m_editor->setStartTime(value.toInt());
    case End:
        return m_editor->setEndTime(value.toInt());
    case Duration:
        return m_editor->setLength(value.toInt());
    case FadeTime:
        return m_editor->setFadeTime(value.toInt());
    case ReleaseTime:
        return m_editor->setReleaseTime(value.toInt());
    case SkewTypeId:
        return setSkewType(value);
    case SkewDirectionId:
        return setSkewDirection(value);
    default:
        return false;
    }
}

bool TimelineElementTimeModel::setSkewType(const QVariant& value)
{
    const SkewType skew = enumValueOf<SkewType>(value);
    // The lambda holds the chosen skew by value, so it does not depend on this call's variables.
    return m_editor->modifySelectedElements(
        tr("Set Element Skew Type"), [skew](unsigned, TimelineEl& element) { element.skewType = int32_t(skew); },
        SkewTypeId);
}

bool TimelineElementTimeModel::setSkewDirection(const QVariant& value)
{
    const SkewDirection skew = enumValueOf<SkewDirection>(value);
    return m_editor->modifySelectedElements(
        tr("Set Element Skew Direction"),
        [skew](unsigned, TimelineEl& element) { element.skewDirection = int32_t(skew); }, SkewDirectionId);
}

void TimelineElementTimeModel::refresh()
{
    // Gathered in fresh locals so that the comparison below still has the former values. With no
    // elements these stay empty, which hides the times.
    CommonValue<int> times[5];
    CommonValue<SkewType> skewType;
    CommonValue<SkewDirection> skewDirection;
    const SelectedElementRange range = m_editor->selectedElements();
    for (auto it = range.begin(); it != range.end(); ++it) {
        const TimelineFragment* element = *it;
        if (!element)
            continue;
        times[Start].add(element->getStart());
        times[End].add(element->getEnd());
        // Derived, not stored in the element: 1000 to 4500 gives 3500.
        times[Duration].add(element->getEnd() - element->getStart());
        times[FadeTime].add(element->getFadeTime());
        times[ReleaseTime].add(element->getReleaseTime());
        skewType.add(SkewType(element->getTimelineEl().skewType));
        skewDirection.add(SkewDirection(element->getTimelineEl().skewDirection));
    }
    // Flags are announced along with values because a time that becomes empty or filled also
    // changes its visibility.
    auto announce = [this](std::initializer_list<int> ids) {
        for (const int id : ids)
            notifyValueChanged(id);
        for (const int id : ids)
            notifyFlagsChanged(id);
    };
    // Values are replaced one by one, so a listener told of Start can still read the old End and
    // Duration. The repeated ids make up for that: when 1000 to 3000 becomes 1000 to 4000, End is
    // announced with Duration still at 2000, and the Duration step then announces all three with
    // 3000 in place.
    if (m_times[Start].assign(times[Start]))
        announce({Start, Duration});
    if (m_times[End].assign(times[End]))
        announce({End, Duration});
    if (m_times[Duration].assign(times[Duration]))
        announce({Start, End, Duration});
    if (m_times[FadeTime].assign(times[FadeTime]))
        announce({FadeTime});
    if (m_times[ReleaseTime].assign(times[ReleaseTime]))
        announce({ReleaseTime});
    if (m_skewType.assign(skewType))
        announce({SkewTypeId});
    if (m_skewDirection.assign(skewDirection))
        announce({SkewDirectionId});
}
