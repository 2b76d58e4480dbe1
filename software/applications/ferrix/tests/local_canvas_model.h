#pragma once

#include <memory>

#include "core/length_units.h"
#include "property_models/canvas_property_model.h"

namespace canvas_test {

// The canvas model where no project exists: it keeps its values itself.
class LocalCanvasModel : public CanvasPropertyModel
{
public:
    std::shared_ptr<Korvel::LengthStrategy> lengthStrategy() const override { return m_strategy; }
    bool fitToBackground() override { return false; }

private:
    std::shared_ptr<Korvel::LengthStrategy> m_strategy = std::make_shared<Korvel::LengthStrategy>();
};

} // namespace canvas_test
