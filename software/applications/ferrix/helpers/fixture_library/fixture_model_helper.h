#pragma once

#include "appengine/services/helper_context.h"
#include "widgets/util/helper/helper_widget.h"

class FixtureModelHelperModule;
class LibraryServices;

// "Configure the fixture library": adds fixture types to the open project from the local
// library, the generic types or a download, and removes types nothing uses. The pages are
// the fixture-type module's; Commit turns every change into one undoable command.
class FixtureModelHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = LibraryServices;

    explicit FixtureModelHelper(const HelperContext<LibraryServices>& context, QWidget* parent = nullptr);
    ~FixtureModelHelper() override;

    FixtureModelHelperModule* module() const { return m_module; }

    void retranslateUi() override;
    QString finishButtonText() const override;
    bool canAccept() override;

private:
    HelperContext<LibraryServices> m_context;
    FixtureModelHelperModule* m_module;
};
