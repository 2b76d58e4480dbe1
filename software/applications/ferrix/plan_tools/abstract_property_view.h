#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include "korvel_widgets/property/abstract_property_model.h"

// Something that follows the values and flags of a property model without being a
// widget: attaching reports every property of the new model once, detaching reports every
// property of the old one as gone.
class AbstractPropertyView : public QObject
{
    Q_OBJECT

public:
    explicit AbstractPropertyView(QObject* parent = nullptr);
    ~AbstractPropertyView() override;

    virtual void setModel(AbstractPropertyModel* model);
    AbstractPropertyModel* model() const { return m_model; }

protected:
    virtual void onValueChanged(int propertyId, const QVariant& value);
    virtual void onFlagsChanged(int propertyId, AbstractPropertyModel::Flags flags);
    virtual void onModelChanged(AbstractPropertyModel* oldModel, AbstractPropertyModel* newModel);

private:
    QPointer<AbstractPropertyModel> m_model;
};
