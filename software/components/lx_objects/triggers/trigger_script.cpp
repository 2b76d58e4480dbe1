/*
 * Saves and loads a script as its object id followed by its source text; loading also accepts
 * older id layouts and skips data that is no longer kept.
 */
#include "triggers/trigger_script.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>

namespace trigger_script_detail {

constexpr uint16_t COMPILED_FORM_UNTIL = 69;

} // namespace trigger_script_detail

QString TriggerScript::displayName() const
{
    if (!id.name().isEmpty())
        return id.name();
    return QCoreApplication::translate("TriggerScript", "Trigger Script %1").arg(id.number());
}

void TriggerScript::read(InStream& in)
{
    id = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::NameThenNumber32);
    in >> source;
    // Old streams kept a compiled form of the script after its source.
    if (in.version() <= trigger_script_detail::COMPILED_FORM_UNTIL) {
        // Read only to move the stream past it: version 69 still carries these bytes, version 70
        // does not.
        QByteArray compiled;
        in >> compiled;
    }
}

void TriggerScript::write(OutStream& out) const
{
    writeFramedUserObjectId(out, id);
    out << source;
}
