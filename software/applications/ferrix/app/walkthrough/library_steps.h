#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>

#include "app/walkthrough/shell_steps.h"
#include "appengine/walkthrough/walkthrough.h"
#include "appengine/walkthrough/walkthrough_host.h"

class QAbstractButton;
class QAction;
class ObjectAddedTransponder;

namespace Archive {
class ArrayTransponder;
class ArrayChangeSignal;
} // namespace Archive

// The steps of the guidance walkthroughs. Each finds its widgets once, when it is made, by
// object name and class under the main window, and holds them guarded: a widget that is not
// there (or goes later) leaves the step pointing at nothing and waiting for the user to end
// the walkthrough. None deletes itself; the sequence disposes of it after its first
// completed or cancelled.

namespace walkthrough_anchors {
// Tip anchor / target anchor pairs; low byte horizontal, high byte vertical, each 0 start,
// 1 centre, 2 end.
inline constexpr uint16_t INSIDE_TIP = 0x0000, INSIDE_TARGET = 0x0000;
inline constexpr uint16_t LEFT_TOP_TIP = 0x0002, LEFT_TOP_TARGET = 0x0000;
inline constexpr uint16_t LEFT_MIDDLE_TIP = 0x0102, LEFT_MIDDLE_TARGET = 0x0100;
inline constexpr uint16_t ABOVE_TIP = 0x0201, ABOVE_TARGET = 0x0001;
inline constexpr uint16_t BELOW_TIP = 0x0001, BELOW_TARGET = 0x0201;
inline constexpr uint16_t ABOVE_LEFT_TIP = 0x0200, ABOVE_LEFT_TARGET = 0x0000;
} // namespace walkthrough_anchors

// A step with one guarded target and fixed anchors; it consumes no event unless a subclass
// says so.
class TargetStep : public WalkthroughStep
{
    Q_OBJECT

public:
    TargetStep(QWidget* target, uint16_t tipAnchor, uint16_t targetAnchor);

    QWidget* targetWidget() const override { return m_target.data(); }
    uint16_t bubbleAnchor() const override { return m_tipAnchor; }
    uint16_t targetAnchor() const override { return m_targetAnchor; }
    bool filterEvent(QObject* receiver, QEvent* event) override;

protected:
    void setTarget(QWidget* target) { m_target = target; }

private:
    QPointer<QWidget> m_target;
    uint16_t m_tipAnchor;
    uint16_t m_targetAnchor;
};

// --- Painting -----------------------------------------------------------------------------------

// "Click Fixtures.": the fixture painter's button; done when the fixture library is shown,
// given up when the painter panel closes before a fixture gesture began.
class ShowFixtureLibrary : public ShowPainterLibrary
{
    Q_OBJECT

public:
    explicit ShowFixtureLibrary(const WalkthroughHost& host);
    QString text() const override;
    void onWatchedWidgetHidden() override;
};

// "Click Scenes.": the scene painter's button; as ShowFixtureLibrary for the scene library.
class ShowSceneLibrary : public ShowPainterLibrary
{
    Q_OBJECT

public:
    explicit ShowSceneLibrary(const WalkthroughHost& host);
    QString text() const override;
    void onWatchedWidgetHidden() override;
};

class SelectFixtureType : public TargetStep
{
    Q_OBJECT

public:
    explicit SelectFixtureType(const WalkthroughHost& host);
    QString text() const override;
    bool filterEvent(QObject* receiver, QEvent* event) override;

private:
    WalkthroughHost m_host;
    QPointer<QWidget> m_painterWidget;
};

class AddFixture : public TargetStep
{
    Q_OBJECT

public:
    explicit AddFixture(const WalkthroughHost& host);
    ~AddFixture() override;
    QString text() const override;

private:
    std::unique_ptr<ObjectAddedTransponder> m_added;
};

class FinishFixturePainter : public TargetStep
{
    Q_OBJECT

public:
    explicit FinishFixturePainter(const WalkthroughHost& host);
    QString text() const override;
};

class ActivateScenePainter : public TargetStep
{
    Q_OBJECT

public:
    explicit ActivateScenePainter(const WalkthroughHost& host);
    QString text() const override;
    bool filterEvent(QObject* receiver, QEvent* event) override;

private:
    WalkthroughHost m_host;
    QPointer<QWidget> m_painterWidget;
};

class AddScene : public TargetStep
{
    Q_OBJECT

public:
    explicit AddScene(const WalkthroughHost& host);
    ~AddScene() override;
    QString text() const override;

private:
    std::unique_ptr<ObjectAddedTransponder> m_added;
};

class ActivateSpacePainter : public TargetStep
{
    Q_OBJECT

public:
    explicit ActivateSpacePainter(const WalkthroughHost& host);
    QString text() const override;
    bool filterEvent(QObject* receiver, QEvent* event) override;

private:
    WalkthroughHost m_host;
    QPointer<QWidget> m_painterWidget;
};

class AddRectangularSpace : public TargetStep
{
    Q_OBJECT

public:
    explicit AddRectangularSpace(const WalkthroughHost& host);
    ~AddRectangularSpace() override;
    QString text() const override;

private:
    std::unique_ptr<ObjectAddedTransponder> m_added;
};

class FinishSpacePainter : public TargetStep
{
    Q_OBJECT

public:
    explicit FinishSpacePainter(const WalkthroughHost& host);
    QString text() const override;
};

class DragFixture : public TargetStep
{
    Q_OBJECT

public:
    explicit DragFixture(const WalkthroughHost& host);
    QString text() const override;
    bool filterEvent(QObject* receiver, QEvent* event) override;
};

class DropFixturesOnPatch : public TargetStep
{
    Q_OBJECT

public:
    explicit DropFixturesOnPatch(const WalkthroughHost& host);
    QString text() const override;
    // A drop anywhere but on the patch is taken from its receiver and ends the walkthrough.
    bool filterEvent(QObject* receiver, QEvent* event) override;
};

// --- Helpers ------------------------------------------------------------------------------------

// Done when a widget of exactly the class is shown (the helper the button opens).
class OpenHelperStep : public TargetStep
{
    Q_OBJECT

public:
    OpenHelperStep(QWidget* target, const char* helperClass);
    bool filterEvent(QObject* receiver, QEvent* event) override;

private:
    const char* m_helperClass;
};

class OpenConfigureTagsHelper : public OpenHelperStep
{
    Q_OBJECT

public:
    explicit OpenConfigureTagsHelper(const WalkthroughHost& host);
    QString text() const override;
};

class AddTagSet : public TargetStep
{
    Q_OBJECT

public:
    explicit AddTagSet(const WalkthroughHost& host);
    QString text() const override;
};

class SelectBehaviour : public TargetStep
{
    Q_OBJECT

public:
    explicit SelectBehaviour(const WalkthroughHost& host);
    QString text() const override;
    QString description() const override;

private:
    QPointer<QWidget> m_helper;
};

class ConfigureTagSet : public TargetStep
{
    Q_OBJECT

public:
    explicit ConfigureTagSet(const WalkthroughHost& host);
    QString text() const override;
    QString description() const override;

private:
    QPointer<QWidget> m_tagSetPage;
};

class OpenScheduleHelper : public OpenHelperStep
{
    Q_OBJECT

public:
    explicit OpenScheduleHelper(const WalkthroughHost& host);
    QString text() const override;
};

class AddEvent : public TargetStep
{
    Q_OBJECT

public:
    explicit AddEvent(const WalkthroughHost& host);
    QString text() const override;
};

class OpenSceneTaggingHelper : public OpenHelperStep
{
    Q_OBJECT

public:
    explicit OpenSceneTaggingHelper(const WalkthroughHost& host);
    QString text() const override;
};

class SelectScene : public TargetStep
{
    Q_OBJECT

public:
    explicit SelectScene(const WalkthroughHost& host);
    QString text() const override;
};

// Done by the first commit that changes the tags of a scene that existed before it.
class SetSceneTags : public TargetStep
{
    Q_OBJECT

public:
    explicit SetSceneTags(const WalkthroughHost& host);
    ~SetSceneTags() override;
    QString text() const override;

private:
    void onScenesChanged(const Archive::ArrayChangeSignal& signal);

    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
};

// --- The tour -----------------------------------------------------------------------------------

// A tour step: a title and an explanation; the user moves on by hand.
class HighlightStep : public TargetStep
{
    Q_OBJECT

public:
    HighlightStep(QWidget* target, uint16_t tipAnchor, uint16_t targetAnchor, const char* context, const char* text,
                  const char* description);
    QString text() const override;
    QString description() const override;

private:
    const char* m_context;
    const char* m_text;
    const char* m_description;
};

class HighlightCanvas : public HighlightStep
{
    Q_OBJECT
public:
    explicit HighlightCanvas(const WalkthroughHost& host);
};

class HighlightBrowser : public HighlightStep
{
    Q_OBJECT
public:
    explicit HighlightBrowser(const WalkthroughHost& host);
};

class HighlightProperties : public HighlightStep
{
    Q_OBJECT
public:
    explicit HighlightProperties(const WalkthroughHost& host);
};

class HighlightTools : public HighlightStep
{
    Q_OBJECT
public:
    explicit HighlightTools(const WalkthroughHost& host);
};

// The simulation controls of the selection context's tool bar; the whole tools panel where
// those controls are not on a tool bar.
class HighlightSimulation : public HighlightStep
{
    Q_OBJECT
public:
    explicit HighlightSimulation(const WalkthroughHost& host);
    QRect targetRect() const override { return m_rect; }

    // The tool bar holding both actions and the span from the first's widget to the
    // second's, in the tool bar's coordinates; none when either has no widget there.
    static std::pair<QWidget*, QRect> spanOf(QWidget* toolBarArea, QAction* first, QAction* last);

private:
    QRect m_rect;
};

// Brings the Home page forward; given up when that page is hidden.
class HighlightHome : public HighlightStep
{
    Q_OBJECT
public:
    explicit HighlightHome(const WalkthroughHost& host);
    bool filterEvent(QObject* receiver, QEvent* event) override;

private:
    QPointer<QWidget> m_home;
};
