/*
 * Carries one load's collector of old stream data through a QVariant, from the load parameters to
 * the stream readers and back out as a shared pointer.
 */
#include "archive/legacy_streamed_data.h"

#include <mutex>

#include "archive/load_parameters.h"
#include "stream/in_stream.h"

namespace detail_legacy_streamed_data {

void registerMetaTypeOnce()
{
    // Later calls skip the registration, and threads arriving together wait until it is done.
    static std::once_flag registered;
    std::call_once(registered, [] {
        qRegisterMetaType<std::shared_ptr<LegacyStreamedData>>(LegacyStreamedData::MetaTypeName);
    });
}

} // namespace detail_legacy_streamed_data

std::shared_ptr<LegacyStreamedData> LegacyStreamedData::fromStream(const InStream& in)
{
    return fromVariant(in.contextValue(ContextValueIndex));
}

std::shared_ptr<LegacyStreamedData> LegacyStreamedData::fromVariant(const QVariant& value)
{
    // Anything else a reader left in the context value holds no collector.
    if (value.metaType() != QMetaType::fromType<std::shared_ptr<LegacyStreamedData>>())
        return {};
    return value.value<std::shared_ptr<LegacyStreamedData>>();
}

QVariant LegacyStreamedData::toVariant(const std::shared_ptr<LegacyStreamedData>& data)
{
    detail_legacy_streamed_data::registerMetaTypeOnce();
    return QVariant::fromValue(data);
}

void prepareLegacyLoad(Archive::LoadParameters& parameters, bool keepCurrent,
                       std::shared_ptr<LegacyStreamedData>& kept)
{
    // Leaves both `kept` and the user data as they were.
    if (keepCurrent)
        return;
    // The variant shares this collector, so whatever readers deposit through the stream can be
    // read from `kept` after the load.
    kept = std::make_shared<LegacyStreamedData>();
    parameters.userData = LegacyStreamedData::toVariant(kept);
}
