#pragma once

#include "project/project_properties.h"
#include "ru_dev/commands/set_property_command.h"

// The project's name, author and notes, set together as one value of the project
// properties ("Set Project Profile").
using SetProjectProfileCommand = SetPropertyCommand<ProjectProperties, ProjectProfile>;

// A command that gives the project the profile; the undo manager takes ownership. It is
// refused by prepare() when the profile is the stored one.
SetProjectProfileCommand* makeSetProjectProfileCommand(const ProjectProfile& profile);
