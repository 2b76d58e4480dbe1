/*
 * Draws a random UUID at construction, so each initialiser starts with its own.
 */
#include "project/project_initialiser.h"

PellixProjectInitialiser::PellixProjectInitialiser()
{
    projectUuid = QUuid::createUuid();
}
