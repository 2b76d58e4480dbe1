#pragma once

#include <QtCore/QItemSelection>
#include <QtWidgets/QWidget>

#include "archive/archive_ids.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class QComboBox;
class QLabel;
class QListView;
class SceneTaggingHelperEngine;
class SceneTaggingSpaceModel;
class TaggingEditView;
class UndoManager;
class ZelvoApplicationModels;

// The scene tagging page's content: on the left a space chooser over the scene cards of
// that space, on the right every enabled tag set with its tags. Selecting scenes shows
// which tags they carry; pressing a tag gives it to, or takes it from, all of them.
class SceneTaggingWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // The models, the undo manager and the engine outlive the widget.
    SceneTaggingWidget(ZelvoApplicationModels& models, UndoManager& undo, SceneTaggingHelperEngine* engine,
                       QWidget* parent = nullptr);
    ~SceneTaggingWidget() override;

    void retranslateUi() override;

    QComboBox* spaceCombo() const { return m_spaceCombo; }
    QListView* sceneList() const { return m_sceneList; }
    QLabel* instructionLabel() const { return m_instructionLabel; }
    // Shown while no scene is selected, when a tag pressed has no scene to go on.
    QLabel* selectScenesHint() const { return m_selectScenesHint; }
    TaggingEditView* tagView() const { return m_tagView; }

private:
    void showSpace(Archive::ObjectId spaceId);
    void onSceneSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void selectApplicationSelection();
    void updateSelectScenesHint();

    SceneTaggingHelperEngine* m_engine;
    SceneTaggingSpaceModel* m_spaceModel = nullptr;
    QComboBox* m_spaceCombo = nullptr;
    QListView* m_sceneList = nullptr;
    QLabel* m_instructionLabel = nullptr;
    QLabel* m_selectScenesHint = nullptr;
    TaggingEditView* m_tagView = nullptr;
};
