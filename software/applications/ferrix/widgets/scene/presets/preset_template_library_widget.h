#pragma once

#include <QtCore/QPersistentModelIndex>
#include <QtWidgets/QComboBox>

#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "models/zelvo_preset_library_models.h"
#include "ru_dev/presets/preset_template.h"

class QLabel;
class QStackedWidget;
class QToolBar;
class CheckedItemDelegate;
class SpaceMetaDataSource;
class ZelvoPresetLibrary;
class ZelvoSegmentedControl;

namespace PresetTemplates {
class TagModel;
} // namespace PresetTemplates

// The picker of an element's preset template: a combo box whose list is a popup with pages
// of effect, scene and media presets and a page that narrows the effect presets by style.
// It holds no preset data: the library and the models over it do.
class PresetTemplateLibraryWidget : public QComboBox
{
    Q_OBJECT

public:
    class Popup;

    // Neither the library nor the space metadata is owned.
    PresetTemplateLibraryWidget(ZelvoPresetLibrary& library, const SpaceMetaDataSource& spaces,
                                QWidget* parent = nullptr);
    ~PresetTemplateLibraryWidget() override;

    // NO_TEMPLATE_ID without a current row.
    PresetTemplates::PresetTemplateId currentPresetTemplateId() const;
    // No current row when the template is not listed.
    void showPresetTemplate(PresetTemplates::PresetTemplateId id);
    // As showPresetTemplate, but falls back to the library's default template.
    void selectPresetTemplate(PresetTemplates::PresetTemplateId id);

    void setSpace(int32_t spaceId);
    void setSpaceRestriction(const PresetSpaceRestriction& restriction);
    void setScenePresetsEnabled(bool enabled);

    void showPopup() override;
    void hidePopup() override;

    // Until the box is first shown its size is judged without the templates' pictures, which
    // are then rendered only when someone looks at them: the box sits on a properties page
    // made with the window and mostly never shown.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    Popup* popup() const { return m_popup; }
    ZelvoPresetLibrarySortFilterModel* filterModel() const { return m_filterModel; }

signals:
    void presetActivated(PresetTemplates::PresetTemplateId id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The size hint as the box would give it were every row's picture there, without
    // asking for one.
    QSize sizeBeforeShown() const;
    int rowOf(PresetTemplates::PresetTemplateId id) const;
    // Changes the filtering with the signals blocked, then brings the current template back.
    template <class Change>
    void refilter(Change change);

    ZelvoPresetLibrary& m_library;
    ZelvoPresetLibraryModel* m_model = nullptr;
    ZelvoPresetLibrarySortFilterModel* m_filterModel = nullptr;
    Popup* m_popup = nullptr;
    bool m_shown = false;
};

class PresetTemplateLibraryWidget::Popup : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    enum Page
    {
        EffectPage = 0,
        ScenePage = 1,
        MediaPage = 2,
        StylePage = 3,
    };

    // A list that keeps a margin around the item it scrolls to.
    class ListView : public ShrinkWrappedListView
    {
    public:
        using ShrinkWrappedListView::ShrinkWrappedListView;
        void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    };

    Popup(const ZelvoPresetLibrary& library, PresetTemplateLibraryWidget* comboBox);

    // The template to show selected, as an index of the combo box's model; turns to its page.
    void setCurrentIndex(const QModelIndex& index);
    void setScenePresetsEnabled(bool enabled);

    int page() const { return m_page; }
    void setPage(int page);
    int hiddenCount() const { return m_hiddenCount; }

    PresetTemplates::TagModel* tagModel() const { return m_tagModel; }
    ZelvoPresetLibrarySortFilterModel* effectModel() const { return m_effectModel; }
    ZelvoPresetLibrarySortFilterModel* sceneModel() const { return m_sceneModel; }
    ZelvoPresetLibrarySortFilterModel* mediaModel() const { return m_mediaModel; }
    ListView* list(int page) const;
    ShrinkWrappedListView* styleList() const { return m_styleList; }
    ZelvoSegmentedControl* segments() const { return m_segments; }
    QAction* segmentsAction() const { return m_segmentsAction; }
    QAction* backAction() const { return m_back; }
    QAction* filterAction() const { return m_filter; }
    QAction* resetAction() const { return m_reset; }
    QLabel* statusLabel() const { return m_status; }

    // As tall as its lists, up to its maximum height. Judged while it is shown (and when it
    // is about to be): the lists' sizes come from every template's picture.
    void fitHeight();
    void retranslateUi() override;

signals:
    void itemSelected(const QModelIndex& index);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void loadIcons();
    void applyPage();
    void applyVisibility();
    void updateHiddenCount();
    void updateSegments();
    void selectCurrent();
    void refillTags();
    void activateCurrentItem();

    const ZelvoPresetLibrary& m_library;
    PresetTemplateLibraryWidget* m_comboBox;
    int m_page = EffectPage;
    int m_hiddenCount = 0;
    bool m_scenesEnabled = false;
    PresetTemplates::TagModel* m_tagModel = nullptr;
    ZelvoPresetLibrarySortFilterModel* m_effectModel = nullptr;
    ZelvoPresetLibrarySortFilterModel* m_sceneModel = nullptr;
    ZelvoPresetLibrarySortFilterModel* m_mediaModel = nullptr;
    QPersistentModelIndex m_current;
    ZelvoSegmentedControl* m_segments = nullptr;
    QAction* m_segmentsAction = nullptr;
    QToolBar* m_toolBar = nullptr;
    ListView* m_lists[3] = {};
    ShrinkWrappedListView* m_styleList = nullptr;
    CheckedItemDelegate* m_styleDelegate = nullptr;
    ShrinkWrappedStackedWidget* m_stack = nullptr;
    QLabel* m_status = nullptr;
    QAction* m_back = nullptr;
    QAction* m_filter = nullptr;
    QAction* m_reset = nullptr;
};
