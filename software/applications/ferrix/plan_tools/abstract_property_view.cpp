#include "plan_tools/abstract_property_view.h"

AbstractPropertyView::AbstractPropertyView(QObject* parent) : QObject(parent) {}

AbstractPropertyView::~AbstractPropertyView() = default;

void AbstractPropertyView::setModel(AbstractPropertyModel* model)
{
    if (model == m_model)
        return;
    AbstractPropertyModel* old = m_model;
    if (old) {
        disconnect(old, nullptr, this, nullptr);
        for (const int id : old->propertyIds()) {
            onValueChanged(id, QVariant());
            onFlagsChanged(id, AbstractPropertyModel::Flags());
        }
    }
    m_model = model;
    if (model) {
        for (const int id : model->propertyIds()) {
            onValueChanged(id, model->value(id));
            onFlagsChanged(id, model->flags(id));
        }
        connect(model, &AbstractPropertyModel::valueChanged, this, &AbstractPropertyView::onValueChanged);
        connect(model, &AbstractPropertyModel::flagsChanged, this, &AbstractPropertyView::onFlagsChanged);
    }
    onModelChanged(old, model);
}

void AbstractPropertyView::onValueChanged(int, const QVariant&) {}

void AbstractPropertyView::onFlagsChanged(int, AbstractPropertyModel::Flags) {}

void AbstractPropertyView::onModelChanged(AbstractPropertyModel*, AbstractPropertyModel*) {}
