#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <boost/dynamic_bitset.hpp>

#include <QtCore/QObject>

namespace Archive {
class ObjectChangeSignal;
} // namespace Archive

class GuiFeatures;

// Which of the project's interface features are on offer. It combines the project's
// feature states (GuiFeatures) with the usage tracker's counts into three sets: available
// (Enabled, in use or noted as needed), in use, and disabled; and it tells the registered
// listeners which bits a recomputation changed. GUI thread only.
class GuiFeaturesManager : public QObject
{
    Q_OBJECT

public:
    using FeatureBits = boost::dynamic_bitset<unsigned long>;
    using Callback = std::function<void(void* data, FeatureBits changed)>;
    static constexpr uint16_t INVALID_LISTENER = 0xFFFF;
    static constexpr int FEATURE_COUNT = 52;

    GuiFeaturesManager();
    ~GuiFeaturesManager() override;

    // From the current database's feature states, when it has them.
    void updateFromProject();
    // Every set empty again, telling nobody.
    void reset();
    void recompute(const GuiFeatures& features);

    void onGuiFeaturesChanged(const Archive::ObjectChangeSignal& signal);
    void onFeatureUsageChanged(const Archive::ObjectChangeSignal& signal);

    bool isAvailable(int feature) const;
    bool isInUse(int feature) const;
    bool isDisabled(int feature) const;

    // The lowest free id, or INVALID_LISTENER (storing nothing) when none can be had.
    uint16_t addListener(Callback callback, void* data);
    void removeListener(uint16_t id);
    int listenerCount() const { return int(m_listeners.size()); }

private:
    struct Listener
    {
        void* data = nullptr;
        Callback callback;
    };

    static bool test(const FeatureBits& bits, int feature);

    FeatureBits m_available;
    FeatureBits m_inUse;
    FeatureBits m_disabled;
    std::map<uint16_t, Listener> m_listeners;
    FeatureBits m_freeIds;
};

// Something that shows or hides entries by the project's features: it names the features
// it depends on in interest(), and hears of changes to them in featuresChanged.
class GuiFeatureListener
{
public:
    explicit GuiFeatureListener(GuiFeaturesManager* manager);
    virtual ~GuiFeatureListener();

    GuiFeatureListener(const GuiFeatureListener&) = delete;
    GuiFeatureListener& operator=(const GuiFeatureListener&) = delete;

    // Called with the changed bits of the features of interest, when there are any.
    virtual void featuresChanged(const GuiFeaturesManager::FeatureBits& changed) = 0;

    bool isFeatureAvailable(int feature) const;
    bool isFeatureInUse(int feature) const;
    bool isFeatureDisabled(int feature) const;

    uint16_t listenerId() const { return m_id; }
    GuiFeaturesManager::FeatureBits& interest() { return m_interest; }
    const GuiFeaturesManager::FeatureBits& interest() const { return m_interest; }
    GuiFeaturesManager* featuresManager() const { return m_manager; }

private:
    uint16_t m_id = GuiFeaturesManager::INVALID_LISTENER;
    GuiFeaturesManager::FeatureBits m_interest;
    GuiFeaturesManager* m_manager;
};
