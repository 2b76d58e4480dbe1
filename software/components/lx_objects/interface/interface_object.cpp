/*
 * Defines the virtual destructors of the two interface base classes.
 */
#include "interface/interface_object.h"

InterfaceObjectVisitor::~InterfaceObjectVisitor() = default;
RenderableInterfaceObject::~RenderableInterfaceObject() = default;
