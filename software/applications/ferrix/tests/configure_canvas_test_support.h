#pragma once

// An empty project activated in an application engine whose canvas follows the commits,
// with image files of the test's own, for the configure-canvas helper and its models.

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>

#include "activated_engine_test_support.h"
#include "background_image_test_support.h"
#include "browse_test_support.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "output/background_element.h"
#include "output/layout.h"
#include "project/project_properties.h"

namespace configure_canvas_test {

using browse_test::browseFor;

class ConfigureCanvasTest : public activated_engine_test::ActivatedEngineTest
{
protected:
    // The canvas model hears of the layout and unit as the application's fan-out tells it.
    ConfigureCanvasTest() : ActivatedEngineTest({Layout::ARRAY_ID}, {{ProjectProperties::ARRAY_ID, ProjectProperties::OBJECT_ID}})
    {
    }

    // The canvas: layout 0.
    void fillProject() override { Archive::create<Layout>(); }
    void onMessage(QMessageBox& box) override { messages << box.text(); }

    static std::vector<uint32_t> canvasList() { return Archive::get<Layout>(0)->properties().backgroundElements; }
    QUndoStack& stack() { return *engine->editingContext().undoManager()->activeStack(); }

    background_image_test::ImageFiles files;
    QStringList messages;
};

} // namespace configure_canvas_test
