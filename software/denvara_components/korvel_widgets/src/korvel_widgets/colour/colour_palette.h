/*
 * Declares the palette data and the widgets around it. A ColourPalette holds an ordered list of
 * RGBData and has a changed signal for its viewers, and the model is a shared instance that lists
 * palettes by raw pointer. An editor widget refers to one palette through a QPointer and has a
 * colourSelected signal for picks. The library has a signal of the same form, which ColourPicker
 * connects to handlePalette, and its saveColour slot receives the picker's current colour.
 */
#pragma once

// Named lists of colours kept for reuse, the process-wide list of them, the swatch grid
// that shows and edits one palette and the library that stacks one grid per palette.

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "core/rgb_data.h"

class QVBoxLayout;

class ColourPalette : public QObject
{
    Q_OBJECT
public:
    explicit ColourPalette(QObject* parent = nullptr);
    ~ColourPalette() override;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Hands out the live list by reference, so copy it before a loop that adds, removes or moves
    // colours; QList shares its data, which keeps the copy cheap.
    const QList<RGBData>& colours() const { return m_colours; }

    int count() const { return int(m_colours.size()); }
    RGBData colourAt(int index) const;
    bool contains(const RGBData& colour) const { return m_colours.contains(colour); }
    void addColour(const RGBData& colour);
    void removeColour(const RGBData& colour);
    void removeAt(int index);
    void moveColour(int from, int to);
    void clear();

signals:
    void changed();

private:
    QString m_name;
    QList<RGBData> m_colours;
};

class ColourPaletteModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static ColourPaletteModel* instance();

    // Appends a palette (not owned) as a new row; one already listed is not added again.
    void addPalette(ColourPalette* palette);
    void removePalette(ColourPalette* palette);
    ColourPalette* paletteAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // Private, so other classes cannot build a second list and have to go through instance().
    ColourPaletteModel() = default;

    QList<ColourPalette*> m_palettes;
};

class ColourPaletteEditorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ColourPaletteEditorWidget(QWidget* parent = nullptr);

    ColourPalette* colourPalette() const { return m_palette; }
    // Hides QWidget::setPalette(const QPalette&), so setting a QPalette on this type needs the
    // QWidget:: qualifier.
    void setPalette(ColourPalette* palette);
    bool isEditing() const { return m_editing; }
    void setEditing(bool on);

    int columnCount() const;
    QRect cellRect(int index) const;
    QRect deleteMarkRect(int index) const;
    int indexAt(const QPoint& point, bool clampToLast) const;
    int hoverIndex() const { return m_hoverIndex; }
    bool hoverOnDelete() const { return m_hoverOnDelete; }
    void updateCursor();

    // Tells a layout to ask heightForWidth for the height, so the two overrides belong together.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void colourSelected(RGBData colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void onPaletteChanged();

private:
    int columnsFor(int width) const;
    int scaled30() const;
    void resetCursor();

    // Turns null when the palette is destroyed, so test it before use.
    QPointer<ColourPalette> m_palette;
    // This and the pressed, drag and drop indexes start at -1, which no cell can have.
    int m_hoverIndex = -1;
    bool m_hoverOnDelete = false;
    int m_pressedIndex = -1;
    int m_dragIndex = -1;
    int m_dropIndex = -1;
    bool m_editing = false;
    CheckerboardBrush m_checkerboard;
    int m_hSpacing = 0;
    int m_vSpacing = 0;
    double m_pitchX = 0;
    double m_pitchY = 0;
};

class ColourPaletteLibraryWidget : public SemiScrollArea
{
    Q_OBJECT
public:
    explicit ColourPaletteLibraryWidget(QWidget* parent = nullptr);

    void setEditable(bool on);
    int editorCount() const;
    ColourPaletteEditorWidget* editorAt(int index) const;

public slots:
    void saveColour(RGBData colour);
    // Takes the arguments of the model signal of the same name. Qt counts both ends in, so start 2
    // and end 3 mean two rows.
    void rowsInserted(const QModelIndex& parent, int start, int end);
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end);

signals:
    void colourSelected(RGBData colour);

private:
    ColourPaletteEditorWidget* makeEditor(ColourPalette* palette);

    QVBoxLayout* m_layout = nullptr;
};
