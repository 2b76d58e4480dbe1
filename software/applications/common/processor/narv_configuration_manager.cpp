#include "processor/narv_configuration_manager.h"

NarvConfigurationManager::NarvConfigurationManager(QObject* parent)
    : QObject(parent)
    , config(std::make_unique<Configuration>())
{
}

NarvConfigurationManager::~NarvConfigurationManager() = default;

void NarvConfigurationManager::clear()
{
    // The new, empty one is in place before the old one and its entries go.
    std::unique_ptr<Configuration> old = std::exchange(config, std::make_unique<Configuration>());
}
