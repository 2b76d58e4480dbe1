#pragma once

#include <QtWidgets/QFrame>

#include "korvel_widgets/widgets/translatable_widget.h"

class KorvelToolButton;
class QAction;

// One card of the static-scene editor: a rounded frame holding the card's own controls,
// with a Clear button above it that knocks the card's values out of the look. The frame's
// border is stronger while the card holds a value for the selected fixtures, and only then
// is Clear offered; its place stays reserved so that the cards do not jump.
class EditorCardWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    // The content frame; it paints the card's rounded outline.
    class Frame : public QFrame
    {
    public:
        Frame(EditorCardWidget* card);

        int paintCount() const { return m_paintCount; }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        EditorCardWidget* m_card;
        int m_paintCount = 0;
    };

    explicit EditorCardWidget(QWidget* parent = nullptr);

    Frame* content() const { return m_frame; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    QAction* clearAction() const { return m_clearAction; }
    KorvelToolButton* clearButton() const { return m_clearButton; }

    void retranslateUi() override;

public slots:
    // Knocks the card's values out of the look; nothing in the base.
    virtual void clear() {}

protected:
    void changeEvent(QEvent* event) override;

private:
    bool m_active = false;
    QAction* m_clearAction;
    KorvelToolButton* m_clearButton;
    Frame* m_frame;
};
