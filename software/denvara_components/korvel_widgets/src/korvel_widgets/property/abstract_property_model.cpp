#include "korvel_widgets/property/abstract_property_model.h"

QVariant AbstractPropertyModel::value(int) const
{
    return {};
}

bool AbstractPropertyModel::setValue(int, const QVariant&)
{
    return false;
}

bool AbstractPropertyModel::adjustValue(int, const QVariant&)
{
    return false;
}

AbstractPropertyModel::Flags AbstractPropertyModel::flags(int) const
{
    return Flags(Editable | Visible);
}

QList<int> AbstractPropertyModel::propertyIds() const
{
    return {};
}
