#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QObject>

#include "archive/archive_ids.h"
#include "stream/bitvector.h"

class QAction;
class SceneEditor;
class ZelvoSelectionManager;

// Nine actions that change the fixture selection within the space of the scene open in the
// scene editor: none, all, odd, even, a random half, the fixtures with intensity-only,
// colour-temperature or colour control, and the inverse. Each ends in one call of the
// selection manager. GUI thread only.
class EditableFixtureSelector : public QObject
{
    Q_OBJECT

public:
    enum Capability : int
    {
        IntensityControl = 1,
        ColourTemperatureControl = 2,
        ColourControl = 4,
    };
    enum ActionIndex
    {
        SelectNone,
        SelectAll,
        SelectOdd,
        SelectEven,
        SelectRandom,
        SelectIntensity,
        SelectColourTemperature,
        SelectColour,
        InvertSelection,
        ACTION_COUNT,
    };

    // Selects through the selection manager among the scene editor's fixtures and elements;
    // neither is owned.
    EditableFixtureSelector(ZelvoSelectionManager& selectionManager, const SceneEditor& sceneEditor,
                            QObject* parent = nullptr);

    void retranslate();
    QAction* action(ActionIndex index) const { return m_actions[size_t(index)]; }

    // The capability bits of one fixture element; 0 when it cannot be read.
    static int elementCapabilities(Archive::ObjectId elementId);
    // Removes exactly floor(n / 2) of the n set bits, each subset equally likely; nothing
    // for n below 2.
    static void removeRandomHalf(bitvector& bits);

private:
    void selectNone();
    void selectAll();
    void selectByEffectOrder(bool odd);
    void selectRandom();
    void selectByCapability(int required, int excluded);
    void invert();

    ZelvoSelectionManager& m_selectionManager;
    const SceneEditor& m_sceneEditor;
    std::array<QAction*, ACTION_COUNT> m_actions{};
};
