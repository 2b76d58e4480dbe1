#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

// Exposes the properties of the current selection by integer id, turns edits into
// undoable commands and announces every change of a value or of a property's state.
// An invalid value means there is no single value (nothing bound, or the selected
// objects disagree).
class AbstractPropertyModel : public QObject
{
    Q_OBJECT

public:
    enum Flag
    {
        Editable = 1,
        Visible = 2,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    using QObject::QObject;

    virtual QVariant value(int propertyId) const;
    // An absolute edit; false when refused.
    virtual bool setValue(int propertyId, const QVariant& value);
    // Adds the offset to the property of every selected object, as one edit; false when
    // the property has no relative edit.
    virtual bool adjustValue(int propertyId, const QVariant& offset);
    virtual Flags flags(int propertyId) const;
    // Every property id, in a fixed order.
    virtual QList<int> propertyIds() const;

signals:
    void valueChanged(int propertyId, QVariant value);
    void flagsChanged(int propertyId, AbstractPropertyModel::Flags flags);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AbstractPropertyModel::Flags)
