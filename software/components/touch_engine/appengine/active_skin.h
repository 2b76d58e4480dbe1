#pragma once

#include <map>
#include <memory>
#include <set>

#include <QtCore/QObject>

#include "stations/touch_types.h"

namespace Touch {

class TagObjectModel;

// The skin in force on the station: the skin of the lowest-numbered active tag that has
// one, else the default skin (255 none). Re-evaluated when the active tag of a tag set
// that holds such a tag changes.
class ActiveSkin : public QObject
{
    Q_OBJECT

public:
    // activeTagLookup is the ActiveTagLookup whose changes are followed; the tag model is
    // required.
    ActiveSkin(std::shared_ptr<TagObjectModel> tagModel, QObject* activeTagLookup, QObject* parent = nullptr);
    ~ActiveSkin() override;

    void setConfiguration(SkinId defaultSkin, const std::map<int32_t, uint8_t>& skinByTag);
    void reset();
    void update();

    SkinId activeSkin() const { return m_activeSkin; }

signals:
    void activeSkinChanged(Touch::SkinId newActiveSkin);

private:
    std::shared_ptr<TagObjectModel> m_tagModel;
    std::map<TagId, SkinId> m_skinByTag;
    SkinId m_defaultSkin = NO_SKIN_ID;
    std::set<TagSetId> m_watchedTagSets;
    SkinId m_activeSkin = NO_SKIN_ID;
};

} // namespace Touch
