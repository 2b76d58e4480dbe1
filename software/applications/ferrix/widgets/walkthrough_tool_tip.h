#pragma once

#include <cstdint>

#include <QtCore/QRectF>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QTextLayout>
#include <QtWidgets/QWidget>

// The speech bubble of a running walkthrough: its title, the step's instruction, an
// optional longer description, a close button, one dot per step (the current one filled)
// and, while navigation is enabled, Back and Next (Finish on the last step). It only
// paints and reports clicks; the walkthrough overlay feeds and places it.
class WalkthroughToolTip : public QWidget
{
    Q_OBJECT

public:
    explicit WalkthroughToolTip(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setStepText(const QString& text);
    void setDescription(const QString& description);
    void setStepPosition(uint64_t current, uint64_t count);
    void setNavigationEnabled(bool enabled);

    const QString& title() const { return m_walkthroughTitle; }
    const QString& stepText() const { return m_stepText; }
    const QString& description() const { return m_description; }
    uint64_t currentStep() const { return m_currentStep; }
    uint64_t stepCount() const { return m_stepCount; }
    bool isNavigationEnabled() const { return m_navigationEnabled; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The layout, for the overlay and for tests.
    QRectF closeRect() const;
    QRectF backRect() const;
    QRectF nextRect() const;
    double dotPitch() const;
    double dotRowWidth() const;
    // The centre of step i's dot.
    QPointF dotCentre(uint64_t step) const;

    void mousePressEvent(QMouseEvent* event) override;

signals:
    void closeRequested();
    void backRequested();
    void nextRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed();
    void computeLayout() const;

    QString m_walkthroughTitle;
    QString m_stepText;
    QString m_description;
    uint64_t m_currentStep = 0;
    uint64_t m_stepCount = 0;
    bool m_navigationEnabled = false;
    QFont m_textFont;
    QFont m_smallFont;
    QIcon m_closeIcon;

    // The layout, computed by sizeHint when the cached size is invalid.
    mutable QRectF m_titleRect;
    mutable QRectF m_stepRect;
    mutable QPoint m_descriptionOrigin;
    mutable QRectF m_closeRect;
    mutable QRectF m_backRect;
    mutable QRectF m_nextRect;
    mutable double m_margin = 0;
    mutable double m_spacing = 0;
    mutable double m_closeSize = 0;
    mutable double m_buttonPaddingX = 0;
    mutable double m_buttonPaddingY = 0;
    mutable double m_buttonWidth = 0;
    mutable double m_buttonHeight = 0;
    mutable double m_buttonGap = 0;
    mutable double m_dotRadius = 0;
    mutable double m_dotPitch = 0;
    mutable double m_firstDotX = 0;
    mutable double m_dotY = 0;
    mutable QSize m_cachedSize;
    mutable QTextLayout m_descriptionLayout;
};
