/*
 * Supplies inert defaults, so a bare model reads as invalid and refuses edits, while the notify
 * methods go through the virtual getters and announce what a subclass returns.
 */
#include "korvel_widgets/property/abstract_property_model.h"

AbstractPropertyModel::AbstractPropertyModel(QObject* parent) : QObject(parent) {}

AbstractPropertyModel::~AbstractPropertyModel() = default;

QString AbstractPropertyModel::title() const
{
    return {};
}

QVariant AbstractPropertyModel::value(int) const
{
    return {};
}

bool AbstractPropertyModel::setValue(int, const QVariant&)
{
    return false;
}

bool AbstractPropertyModel::offsetValue(int, const QVariant&)
{
    return false;
}

AbstractPropertyModel::Flags AbstractPropertyModel::flags(int) const
{
    return Flags(Enabled | Visible);
}

QAction* AbstractPropertyModel::action(int) const
{
    return nullptr;
}

QList<int> AbstractPropertyModel::propertyIds() const
{
    // With no ids listed, setPropertyModel fills no editor up front; only later notifications do.
    return {};
}

void AbstractPropertyModel::retranslate() {}

void AbstractPropertyModel::notifyValueChanged(int propertyId)
{
    // Pages on this thread update their editor before the emit returns.
    emit valueChanged(propertyId, value(propertyId));
}

void AbstractPropertyModel::notifyFlagsChanged(int propertyId)
{
    emit flagsChanged(propertyId, flags(propertyId));
}
