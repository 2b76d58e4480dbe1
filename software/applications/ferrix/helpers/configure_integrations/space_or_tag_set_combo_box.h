#pragma once

#include <functional>

#include <QtGui/QIcon>
#include <QtWidgets/QComboBox>

#include "archive/archive_ids.h"

class QListView;
class ShrinkWrappedListView;
class ShrinkWrappedStackedWidget;
class SpaceChildSortModel;
class TagModel;
class ZelvoApplicationModels;
class ZelvoSegmentedControl;

// A combo box whose value is a space (array 45), a tag set (array 46) or nothing (-1, -1).
// Its popup first asks for the kind, then for the object.
class SpaceOrTagSetComboBox : public QComboBox
{
    Q_OBJECT

public:
    class Popup : public QWidget
    {
    public:
        Popup(ZelvoApplicationModels& models, SpaceOrTagSetComboBox* box);

        // 0 Ignore, 1 Spaces, 2 Tag Sets.
        void setMode(int mode);
        int mode() const { return m_mode; }
        void commitSelection();

        ZelvoSegmentedControl* kindControl() const { return m_kinds; }
        QListView* spaceList() const;
        QListView* tagSetList() const;
        // Fired as the box's activated; kept here so the popup needs no signal of its own.
        std::function<void(Archive::ArrayId, Archive::ObjectId)> itemSelected;

    protected:
        bool event(QEvent* event) override;
        bool eventFilter(QObject* watched, QEvent* event) override;
        void paintEvent(QPaintEvent* event) override;

    private:
        ShrinkWrappedListView* createListView();
        void retranslate();

        int m_mode = 0;
        bool m_modeSet = false;
        SpaceOrTagSetComboBox* m_box;
        ZelvoSegmentedControl* m_kinds;
        QWidget* m_empty;
        ShrinkWrappedListView* m_spaces;
        ShrinkWrappedListView* m_tagSets = nullptr;
        ShrinkWrappedStackedWidget* m_stack;
        SpaceChildSortModel* m_spaceSort;
        TagModel* m_tagModel;
    };

    SpaceOrTagSetComboBox(ZelvoApplicationModels& models, QWidget* parent = nullptr);
    ~SpaceOrTagSetComboBox() override;

    void setValue(Archive::ArrayId arrayId, Archive::ObjectId objectId);
    Archive::ArrayId arrayId() const { return m_arrayId; }
    Archive::ObjectId objectId() const { return m_objectId; }
    // The text the closed box shows.
    QString displayText() const;
    Popup* popup() const { return m_popup; }

    void showPopup() override;
    void hidePopup() override;

signals:
    void activated(Archive::ArrayId arrayId, Archive::ObjectId objectId);

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override;
    void changeEvent(QEvent* event) override;

private:
    void loadIcons();
    // Under the box, or over it when the popup fits there better: as tall as its contents,
    // within the screen.
    void placePopup();

    ZelvoApplicationModels& m_models;
    Archive::ArrayId m_arrayId = -1;
    Archive::ObjectId m_objectId = -1;
    QIcon m_spaceIcon;
    QIcon m_tagIcon;
    Popup* m_popup = nullptr;
};
