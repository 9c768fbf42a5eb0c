// The borderless About window: picture, product name, the maker's web link
// and a close label. Moved by dragging its body with the left button.
#pragma once

#include <QPoint>

#include "platform/BackgroundDrag.h"
#include "platform/Form.h"

class QFrame;
class QLabel;

// The maker's web address: the caption of the link label and the address it opens.
inline constexpr const char* MakerWebAddress = "https://www.example.com/";
// The picture, in the program's dummy folder.
inline constexpr const char* AboutPictureFile = "dummy/About.jpg";

class TWindowAbout : public TForm {
    Q_OBJECT
public:
    explicit TWindowAbout(QWidget* owner = nullptr);

    QFrame* Panel = nullptr;
    QLabel* Image = nullptr;
    QLabel* Name = nullptr;
    QLabel* www = nullptr;
    QLabel* close = nullptr;

    void FormMouseDown(Qt::MouseButton button, const QPoint& globalPos);
    void PanelMouseDown(Qt::MouseButton button, const QPoint& globalPos);
    void ImageMouseDown(Qt::MouseButton button, const QPoint& globalPos);
    void wwwClick();
    void wwwMouseEnter();
    void wwwMouseLeave();
    void closeClick();
    void closeMouseEnter();
    void closeMouseLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static void HoverEnter(QLabel* label);
    static void HoverLeave(QLabel* label);

    BackgroundDrag m_drag{this};
    QLabel* m_pressedLabel = nullptr;
};
