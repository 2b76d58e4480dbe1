#pragma once

class BrevanCommsManager;
class BrevanProcessorIntegrationModel;
class IntegrationMetaData;
class NarvConfigurationManager;

// The project's integrations: the processor configuration, the one road to Brevan
// processors and the processors it reports, and the integrations' metadata.
//
// A view the application engine fills in once every member is built: it owns none of them
// and lives as long as the engine. Tests fill in only what the code under test reads.
class IntegrationServices
{
public:
    struct Members
    {
        NarvConfigurationManager* narvConfigurationManager = nullptr;
        BrevanCommsManager* brevanCommsManager = nullptr;
        BrevanProcessorIntegrationModel* brevanProcessorIntegrationModel = nullptr;
        IntegrationMetaData* integrationMetaData = nullptr;
    };

    explicit IntegrationServices(const Members& members) : m(members) {}

    NarvConfigurationManager* narvConfigurationManager() const { return m.narvConfigurationManager; }
    BrevanCommsManager* brevanCommsManager() const { return m.brevanCommsManager; }
    BrevanProcessorIntegrationModel* brevanProcessorIntegrationModel() const { return m.brevanProcessorIntegrationModel; }
    IntegrationMetaData* integrationMetaData() const { return m.integrationMetaData; }

private:
    Members m;
};
