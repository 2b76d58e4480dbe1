/*
 * Builds the profile command from a getter and a setter passed as plain function pointers, through
 * which SetPropertyCommand reads and writes the ProjectProperties object stored under the fixed
 * OBJECT_ID.
 */
#include "ru_dev/commands/project_profile_command.h"

#include <QCoreApplication>

namespace {

ProjectProfile profileOf(const ProjectProperties* properties)
{
    return properties->profile();
}

void setProfileOf(ProjectProperties* properties, const ProjectProfile& profile)
{
    properties->setProfile(profile);
}

} // namespace

SetProjectProfileCommand* makeSetProjectProfileCommand(const ProjectProfile& profile)
{
    return new SetProjectProfileCommand(ProjectProperties::OBJECT_ID, profile, &profileOf, &setProfileOf,
                                        QCoreApplication::translate("SetProjectProfileCommand", "Set Project Profile"));
}
