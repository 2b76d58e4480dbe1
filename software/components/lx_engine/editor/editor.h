#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>

#include "archive/array_object_change.h"
#include "dali/dali_el.h"
#include "editor/param_state.h"
#include "programming/look.h"
#include "programming/lkel.h"
#include "stream/bitvector.h"

class FixtureElement;
class FixtureElementLookup;
class FixtureModel;
class FixtureModelElement;
struct Parameter;
struct ParamRange;

namespace LookEditor {
// The editor's bit vectors: element ids below 2000, function ids below 64.
constexpr size_t ELEMENT_BITS = 2000;
constexpr size_t FUNCTION_BITS = 64;
constexpr uint32_t NO_FADE_TIME = INT_MAX;
// The fade code of a DALI edit that keeps the element's own.
constexpr uint8_t KEEP_DALI_FADE = 255;
} // namespace LookEditor

// DALI levels (0-255) and the editor's values (0-65536, 65536 full), both ways with
// integer division: 65535 and 65536 give 255, 32768 gives 128; 255 gives 65536.
uint8_t fractionToLevel(int32_t value);
int32_t levelToFraction(uint8_t level);

// The selection the editor follows: per array the selected object ids. The application
// hands in its selection manager behind this; the engine never sees the widget layer.
class EditorSelectionSource
{
public:
    virtual ~EditorSelectionSource() = default;
    virtual bitvector selection(int32_t arrayId) const = 0;
};

// How the editor reaches the playback engine: its editor playback and the element
// outputs. The default forwards to PlaybackAPI.
class EditorEngine
{
public:
    virtual ~EditorEngine() = default;
    virtual void clearPreview();
    virtual void setPreviewSpace(int32_t ownerId);
    // A complete look replaces the playback's content at once; a partial one carries the
    // changed elements only.
    virtual void previewLook(const Look& look, bool complete);
    virtual void waitForEngine();
    // Fills the state from the engine's current output of the function; false when the
    // engine knows no such element or function.
    virtual bool elementOutput(int32_t elementId, int32_t functionId, ParamState& state);
    // The current output value of the parameter, with whether it was reported.
    virtual std::pair<uint16_t, bool> elementParameterOutput(int32_t elementId, int32_t functionId);
};

// The look of its owner, read through a handle that keeps the owner alive while the
// reference lives (a stored static scene or timeline in the scene editor).
class LookReference
{
public:
    class AbstractInternal
    {
    public:
        virtual ~AbstractInternal() = default;
        // Null when the handle holds no owner.
        virtual const Look* look() const = 0;
    };

    // Handle: anything that dereferences to the owner (`Archive::ConstObjectPtr`,
    // `std::shared_ptr`); Accessor: the owner's look member.
    template <class Handle, class Accessor>
    class Internal : public AbstractInternal
    {
    public:
        Internal(Handle handle, Accessor accessor) : m_handle(std::move(handle)), m_accessor(std::move(accessor)) {}
        const Look* look() const override { return m_handle ? &m_accessor(*m_handle) : nullptr; }

    private:
        Handle m_handle;
        Accessor m_accessor;
    };

    LookReference() = default;
    template <class Handle, class Accessor>
    static LookReference make(Handle handle, Accessor accessor)
    {
        LookReference reference;
        reference.m_internal = std::make_shared<Internal<Handle, Accessor>>(std::move(handle), std::move(accessor));
        return reference;
    }

    // Null for an empty reference or a missing owner.
    const Look* look() const { return m_internal ? m_internal->look() : nullptr; }

private:
    std::shared_ptr<const AbstractInternal> m_internal;
};

// The owner of the look being edited (the scene editor while it has a scene open). The
// editor holds it by shared ownership.
class LookProvider : public QObject, public std::enable_shared_from_this<LookProvider>
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual LookReference getLook() const = 0;
    // The target of the look preview; -1 when nothing is edited.
    virtual int32_t lookOwnerId() const = 0;

signals:
    void lookChanged();
};

// A tri-state over a selection: nothing seen, one common value, mixed.
struct UniformState
{
    enum State : uint8_t
    {
        NoneSeen = 0,
        Mixed = 1,
        Uniform = 2,
    };
    void gather(bool v)
    {
        if (state == NoneSeen) {
            value = v;
            state = Uniform;
        } else if (state == Uniform && v != value) {
            state = Mixed;
        }
    }
    bool value = false;
    uint8_t state = NoneSeen;
};

// One named choice of a function, standing for the equally labelled DMX ranges of the
// selected elements' parameters.
struct EditRange
{
    enum Flag : uint32_t
    {
        EDIT_DEFAULT = 0x1,
        EDIT_CENTRE = 0x2,
        EDIT_SINGLE = 0x4,
        EDIT_CONTINUED = 0x8,
        EDIT_WRAP = 0x10,
    };

    QString name;
    uint32_t width = 0;
    uint32_t flags = 0;
    bitvector elements = bitvector(LookEditor::ELEMENT_BITS);
};

// What `Editor::editRangesOf` lists of an edit range.
struct EditRangeInfo
{
    QString name;
    uint32_t width = 0;
    uint32_t flags = 0;
};

struct FunctionCacheEntry
{
    uint32_t functionId = 0;
    int32_t categoryBit = -1;
    UniformState dali;
    std::vector<EditRange> ranges;

    bool allDali() const { return dali.state == UniformState::Uniform && dali.value; }
    bool someDali() const { return dali.state == UniformState::Mixed || allDali(); }
};
using FunctionCache = std::vector<FunctionCacheEntry>;

// An edit of one function: -1 in any field leaves that part unchanged.
struct EditValue
{
    static constexpr int32_t UNCHANGED = -1;

    int32_t rangeIndex = -1;
    int32_t value = -1;
    int32_t editCode = -1;
    int32_t effectKind = -1;
    int32_t effectPeriod = -1;
    int32_t effectSize = -1;
    int32_t offsetMode = -1;
    int32_t option = -1;

    friend bool operator==(const EditValue& a, const EditValue& b);
};

// Intensity, cyan, magenta, yellow and colour temperature.
struct IcmyEdit
{
    EditValue intensity;
    EditValue cyan;
    EditValue magenta;
    EditValue yellow;
    EditValue colourTemperature;

    friend bool operator==(const IcmyEdit& a, const IcmyEdit& b)
    {
        return a.intensity == b.intensity && a.cyan == b.cyan && a.magenta == b.magenta && a.yellow == b.yellow
               && a.colourTemperature == b.colourTemperature;
    }
};

// Look elements ordered by element id, then function id; one per pair.
class LkelSet
{
public:
    LkelSet();
    void insertOrReplace(const Lkel& lkel);
    // Replaces the look's elements by the set's, with no fade, keeping its DALI entries.
    void writeTo(Look& look) const;
    bool empty() const { return m_set.empty(); }
    size_t size() const { return m_set.size(); }
    std::vector<Lkel> elements() const { return {m_set.begin(), m_set.end()}; }

private:
    std::set<Lkel, std::function<bool(const Lkel&, const Lkel&)>> m_set;
};

struct DmxCacheElement
{
    std::map<uint32_t, ParamState> functions;
    bool empty = true;
    bool live = false;
};

// The state of every function of every element of the project's non-DALI fixtures.
class DmxCache
{
public:
    // Fills the cache from the project as the calling thread sees it. Throws
    // std::out_of_range when a fixture's elements and its type's entries do not correspond.
    void build();
    // Loads the look into the states; with convert, values are moved from each fixture's
    // stored type to its current one.
    void loadLook(const Look& look, bool convert);
    void writeToLook(Look& look) const;
    void resetAll();

    uint32_t activeCount = 0;
    std::map<uint32_t, DmxCacheElement> elements;
};

using DaliCache = std::map<uint32_t, DaliEl>;

// One function's part in an edit: the function, its edit and its edit range (or none).
struct EditPart
{
    int32_t functionId = -1;
    EditValue value;
    const EditRange* range = nullptr;
};

// The process-wide programming editor: it edits the look of the scene being edited,
// function by function, over the selected fixture elements, and previews each change on
// the engine's editor playback. GUI thread only.
class Editor : public QObject
{
    Q_OBJECT
public:
    using EffectOrder = std::function<int32_t(int32_t)>;
    // The DMX value -> model id -> function id -> set of values (0 to 65536).
    using ColourValues = std::map<uint32_t, std::map<uint32_t, std::set<int32_t>>>;

    Editor(EditorSelectionSource* selection, EffectOrder effectOrder, std::unique_ptr<EditorEngine> engine = {});
    ~Editor() override;

    static Editor* createGlobal(EditorSelectionSource* selection, EffectOrder effectOrder);
    static Editor* instance();

    // The selection the editor follows from now on; null follows none. The process-wide
    // editor outlives the application's engines, each of which hands in its own.
    void setSelectionSource(EditorSelectionSource* selection) { m_selection = selection; }
    EditorSelectionSource* selectionSource() const { return m_selection; }

    // --- project life cycle ---
    void activate();
    void reset();
    void rebuild();
    // False when the rebuild stopped part-way; the previous selection then stands.
    bool rebuildSelection();
    void processArchiveChanges(const Archive::ArrayChangeSet& fixtureChanges);
    void processElementChanges(const Archive::ArrayChangeSet& elementChanges);
    // Whether the deselected and the selected sets hold fixture elements (array 3).
    void onSelectionChanged(bool deselectedHasElements, bool selectedHasElements);

    // --- provider ---
    void setLookProvider(std::shared_ptr<LookProvider> provider);

    // --- selection queries ---
    UniformState selectionLiveState() const;
    UniformState selectionDirectColourState() const;
    const std::map<uint32_t, std::set<uint32_t>>& directColourParameters() const { return m_directColourParameters; }
    const std::map<uint32_t, std::set<uint32_t>>& directColourElements() const { return m_directColourElements; }
    const bitvector& dmxSelection() const { return m_dmxSelection; }
    const bitvector& daliSelection() const { return m_daliSelection; }
    const bitvector& functionPresence() const { return m_functionPresence; }
    const FunctionCache& functionCache() const { return m_functionCache; }
    const DmxCache& dmxCache() const { return m_dmxCache; }
    const DaliCache& daliCache() const { return m_daliCache; }
    bool intensityImpliesColour() const { return m_intensityImpliesColour; }
    int32_t sequenceNumber() const { return m_sequenceNumber; }
    // The next change of the look is a step of its own, not part of the one before it: the
    // changes of one function in a row are one step (a drag), but a number confirmed, a
    // button clicked or a new drag begun is the user's next change.
    void startNewStep() { ++m_sequenceNumber; }
    uint32_t fadeTime() const { return m_fadeTime; }
    bool previewSuspended() const { return m_previewSuspended; }
    void collectCachedValues(ColourValues& result);
    void collectOutputValues(ColourValues& result);

    // --- look merging and saving ---
    void saveToLook(Look& look) const;
    void loadLook(const Look& look);
    void applyLookCommand(Look& look);
    void setFadeTime(uint32_t centiseconds);
    void setPreviewSuspended(bool suspended);
    // Live mode: while a dynamic scene is edited its look is stored into the timeline at
    // every change and plays from there, so the editor sends nothing to the preview itself.
    // The scene editor's name for suspending the preview.
    void setLiveMode(bool live) { setPreviewSuspended(live); }
    bool liveMode() const { return m_previewSuspended; }

    // --- edit ranges ---
    FunctionCacheEntry* functionEntry(uint32_t elementId, uint32_t functionId);
    // Of an element's fixture: whether it is a DALI fixture's.
    FunctionCacheEntry* functionEntry(uint32_t functionId, bool dali);
    bool addParameterRanges(uint32_t elementId, uint32_t functionId, const Parameter& parameter);
    // The same with what it reads of the element read once for all of its parameters: whether
    // its fixture is a DALI one, the element (null when missing) and its fixture type's entry
    // for it (null when the fixture, the type or the entry is missing).
    bool addParameterRanges(uint32_t elementId, uint32_t functionId, const Parameter& parameter, bool dali,
                            const FixtureElement* element, const FixtureModelElement* typeElement);
    bool addSpinRange(uint32_t elementId, uint32_t functionId, const QString& label);
    bool removeElementRanges(uint32_t elementId, uint32_t functionId);
    int32_t updateModePartner(const FixtureElement& element, const FixtureModelElement& entry, uint32_t functionId,
                              int32_t oldValue, int32_t newValue);
    static int32_t pairedFunction(int32_t functionId);

    void editRangesOf(uint32_t functionId, std::vector<EditRangeInfo>& result) const;
    static int32_t defaultEditRange(const std::vector<EditRangeInfo>& ranges);
    void editableFunctions(uint32_t categoryBits, bitvector& result) const;
    bool readParameter(const DmxCacheElement& element, const FixtureModelElement& entry, uint32_t functionId,
                       EditValue& result);
    void parameterValues(uint32_t functionId, std::vector<EditValue>& result);
    void collectIcmyValues(std::vector<IcmyEdit>& result, bool withIntensity);

    // --- edits: each returns change flags ---
    enum ChangeFlag : int32_t
    {
        EffectInitialised = 0x1,
        EnteredAtDefault = 0x2,
        PartnerRangesChanged = 0x4,
    };
    int32_t setParameterValue(uint32_t functionId, const EditValue& value);
    int32_t applyIcmyEdit(const IcmyEdit& edit, bool colour, bool colourTemperature);
    int32_t setGroupParameterValue(uint32_t modelId, uint32_t functionId, int32_t value);
    // Merges the values into the DALI element's entry (made on its first edit with the fade
    // code of the current fade time), deriving white and amber first when a direct-colour
    // edit meets an entry of a device that has them; the entry goes into the next preview.
    // 2 when the element had no entry yet, else 0.
    int32_t setDaliValues(uint32_t elementId, const DaliEl& values, FixtureElementLookup& lookup, bool live);
    int32_t releaseFunction(uint32_t functionId);
    int32_t releaseFunctions(const std::vector<uint32_t>& functionIds);

    int32_t applyEditValues(LkelSet& set, const EditPart& a, const EditPart& b = EditPart(), const EditPart& c = EditPart());

signals:
    void lookModified(int sequenceNum);
    void fadeTimeChanged(uint32_t fadeTime);
    void rebuildEditorRequest();
    void reloaded();

public slots:
    void refreshFromProvider();

private:
    void emitModified();
    void captureElementOutput(LkelSet& set, uint32_t elementId, DmxCacheElement& element,
                              const FixtureModelElement& entry);
    int32_t collectReleases(const std::vector<uint32_t>& functionIds, LkelSet& set);
    bool releaseCapturedEmitters(LkelSet& set);
    void writeState(LkelSet& set, uint32_t elementId, uint32_t functionId, ParamState& state,
                    DmxCacheElement& element);
    const FunctionCacheEntry* findEntry(uint32_t functionId) const;
    FunctionCacheEntry* findEntry(uint32_t functionId);
    int32_t categoryMask(uint32_t functionId) const;
    bool isDirectColourElement(uint32_t elementId) const;
    // The output values of a DALI element's direct-colour functions, with white and amber
    // derived from its colour when the entry has no levels of its own for them.
    static void collectDaliOutput(const DaliEl& levels, const FixtureModel& model, const std::set<uint32_t>& functions,
                                  std::map<uint32_t, std::set<int32_t>>& result);

    int32_t m_lastEditedFunction = -1;
    int32_t m_sequenceNumber = 0;
    EditorSelectionSource* m_selection = nullptr;
    EffectOrder m_effectOrder;
    std::unique_ptr<EditorEngine> m_engine;
    bitvector m_functionPresence;
    bitvector m_dmxSelection;
    bitvector m_daliSelection;
    FunctionCache m_functionCache;
    std::map<uint32_t, std::set<uint32_t>> m_directColourParameters;
    std::map<uint32_t, std::set<uint32_t>> m_directColourElements;
    bool m_intensityImpliesColour = false;
    DmxCache m_dmxCache;
    DaliCache m_daliCache;
    Look m_previewLook;
    std::shared_ptr<LookProvider> m_provider;
    bool m_previewSuspended = false;
    uint32_t m_fadeTime = LookEditor::NO_FADE_TIME;
    int16_t m_timingWords[4] = {-1, -1, -1, -1};
};
