#pragma once

#include <cstdint>
#include <functional>

#include <QtWidgets/QWidget>

#include "widgets/style/tagging_item_delegate.h"

class TagsView;
class ZelvoApplicationModels;

// Paints the simulation's tag tree: tag sets as side headers, tags as chips, the tags the
// playback engine has active in the highlight colours. A click, or Space or Select, on a
// tag activates it in the playback engine.
class TagSimulationDelegate : public TaggingItemDelegate
{
    Q_OBJECT

public:
    // Activates a tag at an engine time.
    using Activation = std::function<void(int32_t tagId, int64_t engineTime)>;

    explicit TagSimulationDelegate(QObject* parent = nullptr);

    // The playback engine's activation at first; a test puts a recorder in its place.
    void setActivation(Activation activation) { m_activate = std::move(activation); }

    // 46 for a tag set (a top-level row), 47 for a tag.
    int arrayIdOf(const QModelIndex& index) const override;
    void updateCard(CardStyle& card, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    Activation m_activate;
};

// The tag sets and tags of the project whose activation the user simulates by hand.
class TagSimulationWidget : public QWidget
{
    Q_OBJECT

public:
    // The models are not owned; with none the list stays empty.
    explicit TagSimulationWidget(ZelvoApplicationModels* models, QWidget* parent = nullptr);
    ~TagSimulationWidget() override;

    TagsView* view() const { return m_view; }
    TagSimulationDelegate* delegate() const { return m_delegate; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Names beside their tags while the pane has room for a header and a tag side by
    // side, else above them, so a narrow pane never cuts a name off.
    void updateLayoutMode();

    TagsView* m_view;
    TagSimulationDelegate* m_delegate;
};
