#pragma once

#include <cstdint>

#include "stream/bitvector.h"
#include "widgets/util/helper/helper_pages.h"

// The menu of the tag-set kinds that can be added to the project. A kind whose limit per
// project is reached stays listed, disabled, and says so.
class SelectBehaviourPage : public HelperMenuPage
{
    Q_OBJECT

public:
    explicit SelectBehaviourPage(HelperWidget* helper);

    void retranslateUi() override;
    void pageEntered() override;

    // The number of sets of the kind a project may hold.
    static uint64_t limitOf(uint8_t kind);

    // Bit k is set while kind k may still be added.
    const bitvector& availableKinds() const { return m_available; }

private:
    void updateAvailability(uint8_t kind);
    void updateItemText(uint8_t kind);

    bitvector m_available;
};
