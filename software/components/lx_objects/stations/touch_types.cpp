/*
 * Gives touch values their translated names, sorts page templates into fixture and project pages,
 * and sets and tests page keys. The name functions take plain integers, so a stored code can be
 * passed without a check first. The setters of PageKey apply the same template ranges as its
 * queries and reset the whole key when a code does not fit.
 */
#include "stations/touch_types.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaType>

namespace Touch {

namespace {

// The lookup runs on each call, so names follow the translators installed at that moment. The
// English text is part of the lookup key: rewording a literal below detaches it from its
// translation.
QString tr(const char* text)
{
    return QCoreApplication::translate("Touch", text, "");
}

} // namespace

QString orientationName(int orientation)
{
    switch (orientation) {
    case Landscape:
        return tr("Landscape");
    case Portrait:
        return tr("Portrait");
    case Unspecified:
        return tr("Unspecified");
    default:
        return QString();
    }
}

QString pageTemplateTypeName(int pageTemplate)
{
    switch (pageTemplate) {
    case SceneRecall:
        return tr("Scene Recall");
    case IntensityMaster:
        return tr("Intensity Master");
    case IntensityOverride:
        return tr("Intensity Override");
    case ColourTemperatureOverride:
        return tr("Tunable White Override");
    case ColourOverride:
        return tr("Colour Override");
    case Tags:
        return tr("Tags");
    case Schedule:
        return tr("Schedule");
    case Spaces:
        return tr("Spaces");
    case Welcome:
        return tr("Welcome");
    case Groups:
        return tr("Groups");
    default:
        return QString();
    }
}

QString projectPageDescription(int pageTemplate)
{
    // Fixture templates have no description: 0-4 give the empty text here, though
    // pageTemplateTypeName names them.
    switch (pageTemplate) {
    case Tags:
        return tr("View and activate tags");
    case Schedule:
        return tr("View the schedule");
    case Spaces:
        return tr("Control fixtures in spaces");
    case Welcome:
        return tr("Introduction page");
    case Groups:
        return tr("Control fixtures in groups");
    default:
        return QString();
    }
}

QString welcomePageZoneModeName(int mode)
{
    switch (mode) {
    case Nothing:
        return tr("Nothing");
    case Text:
        return tr("Text");
    case TextAndTime:
        return tr("Text and time");
    case Image:
        return tr("Image");
    case ScenesPanel:
        return tr("Scene controls");
    case TagsPanel:
        return tr("Tag controls");
    default:
        return QString();
    }
}

bool isFixturePageTemplate(uint8_t code)
{
    return code < FixtureTemplatesEnd;
}

bool isProjectPageTemplate(uint8_t code)
{
    // One comparison covers both ends, because the cast wraps codes below 200: 199 becomes 255 and
    // fails, 204 becomes 4 and passes, 205 becomes 5 and fails.
    return uint8_t(code - FirstProjectTemplate) < ProjectTemplatesEnd - FirstProjectTemplate;
}

QSize orientedSize(const QSize& size, int orientation)
{
    // A size of 800 x 480 becomes 480 x 800 for Portrait and stays as it is for Landscape.
    const int smaller = qMin(size.width(), size.height());
    const int larger = qMax(size.width(), size.height());
    switch (orientation) {
    case Portrait:
        return QSize(smaller, larger);
    case Unspecified:
        return size;
    default:
        return QSize(larger, smaller);
    }
}

bool PageKey::isSpacePage() const
{
    // ColourOverride is the last fixture template, so this limit equals the one isGroupPage tests
    // through isFixturePageTemplate.
    return hasObject && objectKind == SPACE && objectId != NO_ID && pageTemplate <= ColourOverride;
}

bool PageKey::isGroupPage() const
{
    return hasObject && objectKind == GROUP && objectId != NO_ID && isFixturePageTemplate(pageTemplate);
}

bool PageKey::isProjectPage() const
{
    return !hasObject && isProjectPageTemplate(pageTemplate);
}

void PageKey::reset()
{
    *this = PageKey();
}

void PageKey::setProjectPage(uint8_t code)
{
    if (!isProjectPageTemplate(code)) {
        reset();
        return;
    }
    // Kind and id may remain from an earlier fixture page; isProjectPage looks only at hasObject
    // and the template.
    hasObject = false;
    pageTemplate = code;
}

void PageKey::setFixturePage(uint8_t code, int32_t kind, uint32_t id)
{
    // Id 0 is a valid object. The kind is stored as given; one other than SPACE or GROUP satisfies
    // neither isSpacePage nor isGroupPage.
    if (!isFixturePageTemplate(code) || id == NO_ID) {
        reset();
        return;
    }
    hasObject = true;
    objectKind = kind;
    objectId = id;
    pageTemplate = code;
}

void registerTouchTypes()
{
    // Registration lets Qt find these types by name at run time, as queued signal connections need
    // for their arguments.
    qRegisterMetaType<GraphicsQuality>();
    qRegisterMetaType<Orientation>();
    qRegisterMetaType<PageTemplateType>();
    qRegisterMetaType<PageTemplateOptionFlag>();
    qRegisterMetaType<PageTemplateOptionFlags>();
    qRegisterMetaType<WelcomePageZoneMode>();
    qRegisterMetaType<SceneState>();
    qRegisterMetaType<TagSetDisplayMode>();
    qRegisterMetaType<PageKey>("Touch::PageKey");
}

} // namespace Touch
